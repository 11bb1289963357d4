#include "gui/profiles/remote_access_fields.h"

#include "app/remote_place_commands.h"
#include "gui/profiles/profile_page_parts.h"
#include "gui/ui/standard_dialogs.h"
#include "lang/language.h"
#include "remote/remote_text.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Same substitution as elsewhere: only the first "%s" is replaced, and a text without one is
// returned as is.
QString WithValue(Lng key, const QString& value) {
    QString text = LngText(key);
    const qsizetype at = text.indexOf(QStringLiteral("%s"));
    return at < 0 ? text : text.replace(at, 2, value);
}

// Empty when the trimmed text does not parse as a remote place.
std::optional<TRemotePlace> PlaceOf(const QLineEdit* folder) {
    return ParseRemotePlace(folder->text().trimmed());
}

} // namespace

TRemoteAccessFields::TRemoteAccessFields(const QString& name, QLineEdit* folder, QWidget* page)
    : QObject(page), fFolder(folder) {
    // Object names are "edt" + name + what; name "Zip" with "S3Region" gives edtZipS3Region.
    const auto edit = [&name, page](const char* what) {
        return NewEdit(("edt" + name + QString::fromLatin1(what)).toLatin1().constData(), page);
    };
    fEndpointCaption = new QLabel(page);
    fEndpoint = edit("S3Endpoint");
    fEndpoint->setPlaceholderText(QStringLiteral("https://s3.example.com"));
    fRegionCaption = new QLabel(page);
    fRegion = edit("S3Region");
    fRegion->setPlaceholderText(QStringLiteral("us-east-1"));
    fAccessKeyCaption = new QLabel(page);
    fAccessKey = edit("S3AccessKey");
    fSecretCaption = new QLabel(page);
    fSecret = new TPasswordField(("edt" + name + "S3Secret").toLatin1().constData(), page);
    fHint = new QLabel(page);
    fHint->setObjectName("lbl" + name + "S3Hint");
    fHint->setWordWrap(true);
    // The widgets UpdateShown shows or hides together; the check button is not among them and is
    // handled on its own.
    fS3Widgets = {fEndpointCaption, fEndpoint,         fRegionCaption, fRegion, fAccessKeyCaption,
                  fAccessKey,       fSecretCaption,    fSecret->Edit(), fHint};
    fCheck = new QPushButton(page);
    fCheck->setObjectName("btn" + name + "CheckServer");
    // Keeps the button from becoming the dialog's default button when it gets focus.
    fCheck->setAutoDefault(false);
    connect(fCheck, &QPushButton::clicked, this, &TRemoteAccessFields::CheckServer);
    // textChanged also fires when the page sets the folder text from code, so filling a profile
    // updates what is shown.
    connect(fFolder, &QLineEdit::textChanged, this, &TRemoteAccessFields::UpdateShown);
    UpdateShown();
}

TRemoteAccessFields::~TRemoteAccessFields() = default;

// Each caption goes in column 0 and its field spans columnSpan columns from column 1. row ends
// past the last added row: six rows in all, so 3 in gives 9 out.
void TRemoteAccessFields::AddToGrid(QGridLayout* grid, int& row, int columnSpan) {
    const auto field = [&](QLabel* caption, QWidget* edit) {
        grid->addWidget(caption, row, 0);
        grid->addWidget(edit, row++, 1, 1, columnSpan);
    };
    field(fEndpointCaption, fEndpoint);
    field(fRegionCaption, fRegion);
    field(fAccessKeyCaption, fAccessKey);
    field(fSecretCaption, fSecret->Edit());
    grid->addWidget(fHint, row++, 1, 1, columnSpan);
    grid->addWidget(fCheck, row++, 1, 1, 1, Qt::AlignLeft);
}

bool TRemoteAccessFields::IsS3() const {
    const auto place = PlaceOf(fFolder);
    // A place still being typed counts by its beginning.
    return place ? place->Kind == TRemoteKind::rkS3
                 : fFolder->text().trimmed().startsWith(QLatin1String("s3://"), Qt::CaseInsensitive);
}

void TRemoteAccessFields::UpdateShown() {
    const bool s3 = IsS3();
    for (QWidget* widget : std::as_const(fS3Widgets))
        widget->setVisible(s3);
    const auto place = PlaceOf(fFolder);
    // A half-typed sftp text does not parse, so the button stays hidden until the place reads in
    // full.
    fCheck->setVisible(place && place->Kind == TRemoteKind::rkSftp);
}

void TRemoteAccessFields::Fill(const TS3Settings& s) {
    // Drops the job of an earlier profile and re-enables the button, so a new profile starts with
    // no question pending.
    fJob.reset();
    fCheck->setEnabled(true);
    fEndpoint->setText(s.nS3Endpoint);
    fRegion->setText(s.nS3Region);
    fAccessKey->setText(s.nS3AccessKey);
    // The stored secret is never put in the field; only whether one exists decides the
    // placeholder.
    fSecret->Show(!s.nS3Secret.isEmpty());
    UpdateShown();
}

void TRemoteAccessFields::Read(TS3Settings& s) const {
    if (!IsS3()) {
        // Nothing of an S3 place stays behind a folder that names none.
        s = TS3Settings{};
        // Marks the secret as changed while it is empty, so a secret stored for an earlier S3
        // folder does not stay.
        s.nS3SecretModified = true;
        return;
    }
    s.nS3Endpoint = fEndpoint->text().trimmed();
    s.nS3Region = fRegion->text().trimmed();
    s.nS3AccessKey = fAccessKey->text().trimmed();
    // When not modified, Typed is empty and nS3SecretModified is false, so the empty secret is not
    // a typed value.
    s.nS3SecretModified = fSecret->Modified();
    s.nS3Secret = fSecret->Typed();
}

// After storing, the typed secret leaves the field and no longer counts as modified.
void TRemoteAccessFields::Applied() { fSecret->Clear(); }

void TRemoteAccessFields::SetTexts() {
    fEndpointCaption->setText(LngText(Lng::lng_SetF_lblS3Endpoint));
    fRegionCaption->setText(LngText(Lng::lng_SetF_lblS3Region));
    fAccessKeyCaption->setText(LngText(Lng::lng_SetF_lblS3AccessKey));
    fSecretCaption->setText(LngText(Lng::lng_SetF_lblS3Secret));
    fHint->setText(LngText(Lng::lng_SetF_txtS3Hint));
    fCheck->setText(LngText(Lng::lng_SetF_btnCheckServer));
}

// Replaces fJob, which destroys any earlier job. The answer re-enables the button before handing
// the result on.
void TRemoteAccessFields::Ask(std::function<TRemoteResult(const std::atomic<bool>&)> work,
                              std::function<void(const TRemoteResult&)> answered) {
    fCheck->setEnabled(false);
    fJob = std::make_unique<TRemotePlaceJob>(std::move(work), [this, answered](const TRemoteResult& result) {
        fCheck->setEnabled(true);
        answered(result);
    });
}

void TRemoteAccessFields::CheckServer() {
    // A click while a question is still out is ignored.
    if (fJob && fJob->Running())
        return;
    // SFTP takes the user's own keys; nothing of the fields goes with it.
    Ask(ProbeRemotePlace(fFolder->text(), TRemoteCredentials{}),
        [this](const TRemoteResult& result) { ServerAnswered(result); });
}

// An unknown host key offers to trust it, and a changed key is only reported. A stopped job shows
// nothing; any other failure shows RemoteFailureText.
void TRemoteAccessFields::ServerAnswered(const TRemoteResult& result) {
    QWidget* window = fFolder->window();
    const QString title = LngText(Lng::lng_SetF_btnCheckServer);
    // The folder text as it reads when the answer arrives; Trust stores the key for this text.
    const QString place = fFolder->text().trimmed();
    if (result.Ok()) {
        MessageQuestion(title, LngText(Lng::lng_SetF_txtServerReached), mqOk, window);
    } else if (result.Status == TRemoteStatus::rsHostKeyUnknown) {
        if (MessageQuestion(title, WithValue(Lng::lng_SetF_txtHostKeyUnknown, result.Fingerprint), mqYesNo, window) ==
            mrYes)
            // Once this answer's job has let go of its call.
            QMetaObject::invokeMethod(
                this, [this, place, fingerprint = result.Fingerprint] { Trust(place, fingerprint); },
                Qt::QueuedConnection);
    } else if (result.Status == TRemoteStatus::rsHostKeyChanged) {
        MessageQuestion(title, WithValue(Lng::lng_SetF_txtHostKeyChanged, result.Fingerprint), mqOk, window);
    } else if (result.Status != TRemoteStatus::rsStopped) {
        MessageQuestion(title, RemoteFailureText(result, place), mqOk, window);
    }
}

// A second job: its answer shows either the trusted message or the failure text for place.
void TRemoteAccessFields::Trust(const QString& place, const QString& fingerprint) {
    Ask(TrustRemoteHostKey(place, fingerprint), [this, place](const TRemoteResult& trusted) {
        MessageQuestion(LngText(Lng::lng_SetF_btnCheckServer),
                        trusted.Ok() ? LngText(Lng::lng_SetF_txtHostKeyTrusted) : RemoteFailureText(trusted, place),
                        mqOk, fFolder->window());
    });
}
