#pragma once

#include "app_export.h"

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

namespace brivane {

// One Brivane per user: the first process listens on a local socket of the
// user's own; a later start finds it there, asks it to come to the front and
// ends, so there is never a second process with a second timer.
class BRIVANE_APP_EXPORT SingleInstance : public QObject
{
    Q_OBJECT
public:
    explicit SingleInstance(QString name = defaultName(), QObject *parent = nullptr);
    ~SingleInstance() override;

    // The user's own socket: in the user's runtime folder where there is one
    // (only the user can reach it), else a name carrying the user's id.
    [[nodiscard]] static QString defaultName();
    [[nodiscard]] QString name() const { return m_name; }

    // True when this process is the one to run (it listens from now on);
    // false when another one answered and was asked to come to the front.
    bool claim();

    // claim() in two halves, so that listening can wait until the window is
    // on screen. reserve() answers the question at once: false when another
    // one is running (it was asked to come to the front), also when that one
    // is still starting (it reserved first and is waited for until it
    // listens); true when this process is the one, which keeps the place from
    // then on. listen() then takes the later starts' requests.
    bool reserve();
    void listen();
    [[nodiscard]] bool isListening() const { return m_server.isListening(); }

Q_SIGNALS:
    // A later start asked the running program to show its window.
    void activationRequested();

private:
    bool askRunningOne();
    void onConnection();

    QString m_name;
    QLocalServer m_server;
    std::unique_ptr<QLockFile> m_place;
};

} // namespace brivane
