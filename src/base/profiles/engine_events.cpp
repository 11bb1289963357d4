/*
 * Registers the types that the engine's signals carry, so queued connections to subscribers on
 * other threads can copy them. Also reports whether any slot listens for sync result row values,
 * so a run can skip building them when nobody does.
 */
#include "profiles/engine_events.h"

#include "util/text_format.h"

#include <QMetaMethod>

TEngineEvents::TEngineEvents(QObject* parent) : QObject(parent) {
    // Subscribers on other threads get the values through queued connections.
    qRegisterMetaType<TGL_Profile>();
    qRegisterMetaType<TResultRow>();
    qRegisterMetaType<QList<TResultRow>>();
    qRegisterMetaType<QList<quint32>>();
    qRegisterMetaType<TNotifyKind>();
    qRegisterMetaType<TFolderZipRow>();
    qRegisterMetaType<QList<TFolderZipRow>>();
}

bool TEngineEvents::ResultRowValuesWatched() const {
    return isSignalConnected(QMetaMethod::fromSignal(&TEngineEvents::resultRowsAdded)) ||
           isSignalConnected(QMetaMethod::fromSignal(&TEngineEvents::resultRowsChanged));
}

QString ResultSizeText(const TResultRow& row) { return row.IsFolder ? QString() : SizeToText(row.Size); }
