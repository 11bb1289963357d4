/*
 * Shows the exclusion masks one per line in a plain text box with wrapping turned off, and puts a
 * link under it that merges the template masks into what is already typed. SetMasks joins the list
 * with newlines, and Masks reads back only the lines that are not blank. After a merge the page
 * emits TemplateApplied, so the window that owns the page can mark the profile as changed.
 */
#include "gui/profiles/exclude_page.h"

#include "app/new_profile_settings.h"
#include "gui/profiles/profile_page_parts.h"
#include "gui/ui/link_controls.h"
#include "gui/ui/link_host.h"
#include "gui/ui/program_link_style.h"
#include "lang/language.h"
#include "util/string_lists.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QVBoxLayout>

TExcludePage::TExcludePage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("pgExclude"));
    auto* box = new QVBoxLayout(this);
    memExclude = new QPlainTextEdit(this);
    memExclude->setObjectName(QStringLiteral("memExclude"));
    memExclude->setLineWrapMode(QPlainTextEdit::NoWrap);
    box->addWidget(memExclude, 1);
    auto* row = new QHBoxLayout;
    fLinkStyle = std::make_unique<TProgramLinkStyle>();
    fLinkStyle->Style()->FFont = parent->font();
    lnkExcludeTemplate = NewLinkHost(fLinkStyle->Style(), "lnkExcludeTemplate", this);
    lnkExcludeTemplate->Link()->SetOnClick([this](TLumo_Link&) { ApplyTemplate(); });
    row->addWidget(lnkExcludeTemplate);
    row->addStretch();
    box->addLayout(row);
}

// fLinkStyle is a member, so it is destroyed before the QWidget base deletes the children. The
// link host therefore has to be deleted here in the body, while the style it uses still exists.
TExcludePage::~TExcludePage() { delete lnkExcludeTemplate; }

void TExcludePage::SetMasks(const QStringList& masks) { memExclude->setPlainText(masks.join(QLatin1Char('\n'))); }

QStringList TExcludePage::Masks() const { return NonBlankLines(memExclude); }

void TExcludePage::SetTexts() { lnkExcludeTemplate->Link()->SetCaption(LngText(Lng::lng_SetF_lnkExcludeTemplate)); }

void TExcludePage::ApplyTemplate() {
    // Every line is kept, blank ones included. The template masks go after the typed lines, and
    // RemoveDuplicateLines then takes out lines that now appear twice.
    QStringList lines = memExclude->toPlainText().split(QLatin1Char('\n'));
    lines << ExcludeTemplateMasks();
    RemoveDuplicateLines(lines);
    memExclude->setPlainText(lines.join(QLatin1Char('\n')));
    emit TemplateApplied();
}
