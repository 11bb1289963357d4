#include "remote/remote_store.h"

// Stands in until the SFTP client is written:
// every call fails with a clear reason, so an s3:// place never looks written.
namespace {

class TPendingSftpStore final : public TRemoteStore {
public:
    TRemoteResult Open() override { return Missing(); }
    TRemoteResult Upload(const QString&, const QString&, const TRemoteProgress&) override { return Missing(); }
    TRemoteResult List(QList<TRemoteObject>&) override { return Missing(); }
    TRemoteResult Remove(const QString&) override { return Missing(); }
    TRemoteResult Download(const QString&, const QString&, const TRemoteProgress&) override { return Missing(); }
    TRemoteResult RemoveLeftovers(const QString&, int*) override { return Missing(); }

private:
    static TRemoteResult Missing()
    {
        return TRemoteResult::Failure(TRemoteStatus::rsBadPlace, QStringLiteral("SFTP storage is not available in this build"));
    }
};

} // namespace

std::unique_ptr<TRemoteStore> MakeSftpStore(const TRemotePlace&, const TRemoteCredentials&, const TRemoteOptions&,
                                          const std::atomic<bool>&)
{
    return std::make_unique<TPendingSftpStore>();
}
