/*
 * Turns a failed store result into one line in the user's language. The place and any reason from
 * the server are joined as "place: reason", then filled into the language text chosen by the
 * status. Host-key texts also take the fingerprint.
 */
#include "remote/remote_text.h"

#include "lang/language.h"
#include "util/text_format.h"

QString RemoteFailureText(const TRemoteResult& result, const QString& place)
{
    // With an empty Reason only the place is shown, without a trailing ": ".
    const QString said = result.Reason.isEmpty() ? place : place + QStringLiteral(": ") + result.Reason;
    const QLatin1StringView s("%s");
    switch (result.Status) {
    case TRemoteStatus::rsOk:
    case TRemoteStatus::rsStopped:
        // A success or a stop gives an empty line, so the caller shows no failure text for either.
        return {};
    case TRemoteStatus::rsBadPlace:
        return FillPlaceholders(LngText(Lng::lng_Global_RemoteBadPlace), s, {said});
    case TRemoteStatus::rsConnect:
        return FillPlaceholders(LngText(Lng::lng_Global_RemoteConnect), s, {said});
    case TRemoteStatus::rsHostKeyUnknown:
        // The host-key texts take two values, the fingerprint first and then the place with its
        // reason.
        return FillPlaceholders(LngText(Lng::lng_Global_RemoteHostKeyUnknown), s, {result.Fingerprint, said});
    case TRemoteStatus::rsHostKeyChanged:
        return FillPlaceholders(LngText(Lng::lng_Global_RemoteHostKeyChanged), s, {result.Fingerprint, said});
    case TRemoteStatus::rsAuth:
        return FillPlaceholders(LngText(Lng::lng_Global_RemoteAuth), s, {said});
    case TRemoteStatus::rsNotFound:
        return FillPlaceholders(LngText(Lng::lng_Global_RemoteNotFound), s, {said});
    case TRemoteStatus::rsNoSpace:
        return FillPlaceholders(LngText(Lng::lng_Global_RemoteNoSpace), s, {said});
    case TRemoteStatus::rsTransfer:
        return FillPlaceholders(LngText(Lng::lng_Global_RemoteTransfer), s, {said});
    case TRemoteStatus::rsServer:
        return FillPlaceholders(LngText(Lng::lng_Global_RemoteServer), s, {said});
    case TRemoteStatus::rsLocalFile:
        return FillPlaceholders(LngText(Lng::lng_Global_RemoteLocal), s, {said});
    }
    // Reached only for a status value outside the named ones; it returns the place and reason
    // without a language text.
    return said;
}
