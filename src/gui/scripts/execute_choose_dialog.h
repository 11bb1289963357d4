#pragma once

#include "gui/ui/value_dialogs.h"

#include <QCheckBox>
#include <QMenu>
#include <QPointer>
#include <QString>

#include <optional>

// What a program start of a script runs: the program or document, its
// command line, its working folder, and whether a second start is skipped
// while it runs.
struct TExecuteValues {
    QString File;
    QString Cmd;
    QString Folder;
    bool OnlyOneApp = false;
};

// The program dialog: three fields (file, command line, working folder) of
// at most 220 characters, each with a menu to choose, paste or remove its
// text, the check box "Only one app", Apply and Cancel. Enter moves on from
// field to field to the check box to Apply. Apply needs an absolute file path.
class tFrmExecuteChoose : public tfm_ValueForm {
    Q_OBJECT
public:
    static constexpr int kMaxLength = 220;

    tFrmExecuteChoose(const TExecuteValues& start, QWidget* parent);

    TExecuteValues pValues;
    QPointer<QLabel> lblFile;
    QPointer<QLabel> lblCommand;
    QPointer<QLabel> lblFolder;
    QPointer<QLineEdit> edtFile;
    QPointer<QLineEdit> edtCommand;
    QPointer<QLineEdit> edtFolder;
    QPointer<QCheckBox> chkOnlyOneApp;

protected:
    void Apply() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The field's menu: Choose (when it has a picker), Paste, Remove.
    void AddFieldMenu(QLineEdit* field, void (tFrmExecuteChoose::*choose)());
    void ChooseProgram();
    void ChooseWorkingFolder();
    // The next control of the Enter chain after watched; null at its end.
    QWidget* NextInChain(QObject* watched) const;
};

// Shows the program dialog with the start values; the values applied, none
// when cancelled.
std::optional<TExecuteValues> ChooseExecuteApp(const TExecuteValues& start, QWidget* parent = nullptr);
