#pragma once

#include "app_export.h"
#include "helpers/tools_helper.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace brivane {

// The export of one project's work logs, from the export dialog's confirm
// to the file: busy while the service writes the file and it is handed on;
// then the dialog closes and the user is told where the file went (or that
// nothing took its address). When the service gave no file the dialog stays
// open and says so, so that the range can be changed and sent again.
class BRIVANE_APP_EXPORT WorkLogExport : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the project page controller")
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    // Why the last export gave no file, or "".
    Q_PROPERTY(QString failure READ failure NOTIFY failureChanged)

public:
    using QObject::QObject;

    [[nodiscard]] bool busy() const { return m_busy; }
    [[nodiscard]] QString failure() const { return m_failure; }

    // What became of the file, or nothing when the service gave none (or an
    // export was already running). `start` and `end` go out as chosen.
    QCoro::Task<std::optional<DownloadOutcome>> run(qint64 projectId, QDateTime start, QDateTime end);
    // A new dialog: no earlier failure in it.
    void forgetFailure() { setFailure(QString()); }

    // The dates as the service reads them: 5 March 2024 is 2024-3-5.
    [[nodiscard]] static QString unpaddedDate(const QDateTime &moment);

Q_SIGNALS:
    void busyChanged();
    void failureChanged();

private:
    void setBusy(bool busy);
    void setFailure(const QString &failure);

    bool m_busy = false;
    QString m_failure;
};

} // namespace brivane
