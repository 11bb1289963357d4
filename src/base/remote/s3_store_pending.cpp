#include "remote/remote_store.h"

// Stands in until the S3 client lands (it replaces this file with s3_store.cpp):
// every call fails with a clear reason, so an s3:// place never looks written.
namespace {

class TPendingS3Store final : public TRemoteStore {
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
        return TRemoteResult::Failure(TRemoteStatus::rsBadPlace, QStringLiteral("S3 storage is not available in this build"));
    }
};

} // namespace

std::unique_ptr<TRemoteStore> MakeS3Store(const TRemotePlace&, const TRemoteCredentials&, const TRemoteOptions&,
                                          const std::atomic<bool>&)
{
    return std::make_unique<TPendingS3Store>();
}
