#pragma once

// The fields of an archive page that belong to an off-site folder, shown only
// while the page's folder field names such a place: for s3:// the endpoint,
// the region, the access key and the secret key (a password field); for
// sftp:// a button that connects to the server and, for a host it does not
// know yet, shows the host key's fingerprint and lets the user trust it.
// Each archive kind's page has one.

#include "zip/s3_access.h"

#include <QObject>

#include <atomic>
#include <functional>
#include <memory>

class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class TPasswordField;
class TRemotePlaceJob;
struct TRemoteResult;

class TRemoteAccessFields final : public QObject {
    Q_OBJECT
public:
    // name prefixes the controls' object names ("Zip" gives edtZipS3Endpoint);
    // folder is the page's folder field, which it watches.
    TRemoteAccessFields(const QString& name, QLineEdit* folder, QWidget* page);
    ~TRemoteAccessFields() override;

    void AddToGrid(QGridLayout* grid, int& row, int columnSpan);
    void Fill(const TS3Settings& s);
    // The fields' values for the folder as it now reads: for a folder that
    // names no S3 place, none, and a secret kept so far is removed.
    void Read(TS3Settings& s) const;
    void Applied();
    void SetTexts();

    QLineEdit* Endpoint() const { return fEndpoint; }
    QLineEdit* AccessKey() const { return fAccessKey; }

signals:
    // The user changed something that the page's field watchers cannot see.
    void Changed();

private:
    bool IsS3() const;
    void UpdateShown();
    void CheckServer();
    void ServerAnswered(const TRemoteResult& result);
    void Trust(const QString& place, const QString& fingerprint);
    // Runs one question to the server; the button waits for its answer.
    void Ask(std::function<TRemoteResult(const std::atomic<bool>&)> work,
             std::function<void(const TRemoteResult&)> answered);

    QLineEdit* fFolder;
    QList<QWidget*> fS3Widgets;
    QLabel* fEndpointCaption = nullptr;
    QLineEdit* fEndpoint = nullptr;
    QLabel* fRegionCaption = nullptr;
    QLineEdit* fRegion = nullptr;
    QLabel* fAccessKeyCaption = nullptr;
    QLineEdit* fAccessKey = nullptr;
    QLabel* fSecretCaption = nullptr;
    TPasswordField* fSecret = nullptr;
    QLabel* fHint = nullptr;
    QPushButton* fCheck = nullptr;
    std::unique_ptr<TRemotePlaceJob> fJob;
};
