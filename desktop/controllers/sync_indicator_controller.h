#pragma once

#include "app_export.h"
#include "state/controller.h"

#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace brivane {

class CoreAuthController;
class SyncStatus;

// The quiet line that says where the account's changes stand: all saved,
// some waiting, the service out of reach since a time, or changes that
// wait for the user's decision. It follows the signed-in account's sync
// status and is shown only while an account with a local store is signed in
// (never in example mode). One for the whole run: the app bar of every
// screen and the side menu read the same one.
class BRIVANE_APP_EXPORT SyncIndicatorController : public Controller
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("one per run, from Controllers.syncIndicator")
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    // "saved", "waiting", "offline" or "decision".
    Q_PROPERTY(QString kind READ kind NOTIFY changed)
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(QString toolTip READ toolTip NOTIFY changed)
    Q_PROPERTY(int waiting READ waiting NOTIFY changed)
    Q_PROPERTY(int setAside READ setAside NOTIFY changed)
    // Counts every change of `kind`.
    Q_PROPERTY(int stateTurns READ stateTurns NOTIFY stateTurned)
    // What a reader is told: the text as it was when the state last turned
    // (or the language changed), so counting down a queue does not make a
    // reader speak at every change of a count.
    Q_PROPERTY(QString announcement READ announcement NOTIFY stateTurned)

public:
    enum class Kind { Saved, Waiting, Offline, Decision };

    SyncIndicatorController();

    void onInit() override;

    [[nodiscard]] bool shown() const { return m_shown; }
    [[nodiscard]] QString kind() const;
    [[nodiscard]] Kind kindValue() const { return m_kind; }
    [[nodiscard]] QString text() const { return m_text; }
    [[nodiscard]] QString toolTip() const { return m_toolTip; }
    [[nodiscard]] int waiting() const { return m_waiting; }
    [[nodiscard]] int setAside() const { return m_setAside; }
    [[nodiscard]] int stateTurns() const { return m_turns; }
    [[nodiscard]] QString announcement() const { return m_announcement; }

    // A click or Enter: the list of set-aside changes when there are any,
    // otherwise a try to send what waits now.
    Q_INVOKABLE void activate();
    Q_INVOKABLE void openSetAside();

    // The time shown in "not connected since": the language's own time
    // format, with the date in front when it was not today.
    [[nodiscard]] static QString sinceText(const QDateTime &since, const QDateTime &now, const QString &language);

    // Follows the session controller registered now (the registry may have
    // been rebuilt since this one was made); nothing when it is the same.
    void follow();
    // Reads the account's status again.
    void refresh();

Q_SIGNALS:
    void changed();
    void stateTurned();

private:
    // The words are made again in the new language, and a reader told them.
    void languageChanged();

    QPointer<CoreAuthController> m_session;
    QPointer<SyncStatus> m_status;
    bool m_shown = false;
    Kind m_kind = Kind::Saved;
    QString m_text;
    QString m_toolTip;
    QString m_announcement;
    int m_waiting = 0;
    int m_setAside = 0;
    int m_turns = 0;
};

} // namespace brivane
