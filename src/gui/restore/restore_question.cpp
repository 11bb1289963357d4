/*
 * Builds the modal question a restore asks when a restored item's target already exists. Each of
 * the four buttons stores its own TExistingRule in fRule and accepts the dialog. If the dialog is
 * closed without a button, fRule keeps its Skip default. The caller reads Rule and ForAll after
 * exec returns.
 */
#include "gui/restore/restore_question.h"

#include "lang/language.h"
#include "util/text_format.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmRestoreQuestion::TfrmRestoreQuestion(const QString& target, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmRestoreQuestion"));
    setWindowTitle(LngText(Lng::lng_Restore_Start));
    auto* layout = new QVBoxLayout(this);
    // The %s in the language text is replaced by the target path, and word wrap keeps a long path
    // inside the dialog.
    auto* text = new QLabel(FillPlaceholders(LngText(Lng::lng_Restore_Exists), QLatin1StringView("%s"), {target}), this);
    text->setObjectName(QStringLiteral("lbQuestion"));
    text->setWordWrap(true);
    layout->addWidget(text);
    cbForAll = new QCheckBox(LngText(Lng::lng_Restore_ForAll), this);
    cbForAll->setObjectName(QStringLiteral("cbForAll"));
    layout->addWidget(cbForAll);
    auto* buttons = new QHBoxLayout;
    const struct {
        const char* name;
        Lng text;
        TExistingRule rule;
    } choices[] = {{"btnSkip", Lng::lng_Restore_Skip, TExistingRule::Skip},
                   {"btnBoth", Lng::lng_Restore_Both, TExistingRule::Both},
                   {"btnNewer", Lng::lng_Restore_Newer, TExistingRule::Newer},
                   {"btnReplace", Lng::lng_Restore_Replace, TExistingRule::Replace}};
    for (const auto& choice : choices) {
        auto* button = new QPushButton(LngText(choice.text), this);
        button->setObjectName(QString::fromLatin1(choice.name));
        // The rule is captured by value for each button, so every lambda keeps its own choice;
        // accept then ends the caller's exec.
        connect(button, &QPushButton::clicked, this, [this, rule = choice.rule] {
            fRule = rule;
            accept();
        });
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);
}

bool TfrmRestoreQuestion::ForAll() const { return cbForAll->isChecked(); }
