#pragma once

#include "app_export.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace brivane {

// The state of one language sheet: which tile is picked, and the press of
// its button. A new one is made each time the sheet opens, so the pick
// starts from the language in use.
class BRIVANE_APP_EXPORT TranslationController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the settings page when the language sheet opens")
    Q_PROPERTY(int selectedIndex READ selectedIndex WRITE setSelectedIndex NOTIFY selectedIndexChanged)
    // Every language the sheet offers: {code, name, badge}. The badge is the
    // flag text, or the upper-case code where no font on the machine can
    // draw flags.
    Q_PROPERTY(QVariantList languages READ languages CONSTANT)
    // True from the press of the button until the service has answered.
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    struct Language {
        QString code;
        QString name;
        QString flag;
    };
    // The languages the program has texts for, in the order the sheet shows
    // them.
    [[nodiscard]] static const QList<Language> &languageTable();
    // Position of `code` in the table, -1 when the program has no texts for it.
    [[nodiscard]] static int indexOf(const QString &code);

    explicit TranslationController(QObject *parent = nullptr);

    [[nodiscard]] int selectedIndex() const { return m_selectedIndex; }
    void setSelectedIndex(int index);
    [[nodiscard]] QVariantList languages() const;
    [[nodiscard]] bool busy() const { return m_busy; }

    // The sheet's button: switches the interface to the picked language,
    // remembers it for the next start, tells the service and asks for the
    // sheet to close. Nothing happens while nothing is picked.
    QCoro::Task<void> setLanguageTask();
    Q_INVOKABLE void setLanguage();

Q_SIGNALS:
    void selectedIndexChanged();
    void busyChanged();
    void closeRequested();

private:
    void setBusy(bool busy);

    int m_selectedIndex = 0;
    bool m_busy = false;
};

} // namespace brivane
