/*
 * Holds the pick in a language sheet and applies it. The pick is an index into a fixed table, with
 * -1 for none. Applying it switches the texts and the default locale first, then waits for the
 * session controller, if there is one, and finally asks the sheet to close. The busy flag keeps a
 * second press from starting another change during that wait.
 */
#include "controllers/translation_controller.h"

#include "data_controllers/core_auth_controller.h"
#include "global_components/qml_bridges.h"
#include "helpers/detach.h"
#include "state/controller_registry.h"
#include "translations.h"

#include <QGuiApplication>
#include <QLocale>
#include <QLoggingCategory>
#include <QPointer>
#include <QVariantMap>

Q_LOGGING_CATEGORY(lcLanguageSheet, "brivane.settings.language")

namespace brivane {

const QList<TranslationController::Language> &TranslationController::languageTable()
{
    // Both languages the program ships texts for; the sheet shows all of them.
    static const QList<Language> table{
        {QStringLiteral("en"), QStringLiteral("English"), QStringLiteral("\U0001F1EC\U0001F1E7 \U0001F1FA\U0001F1F8")},
        {QStringLiteral("tr"), QStringLiteral("Türkçe"), QStringLiteral("\U0001F1F9\U0001F1F7")},
    };
    return table;
}

// The match is exact: "tr" gives 1, while "TR" or "tr_TR" gives -1.
int TranslationController::indexOf(const QString &code)
{
    const auto &table = languageTable();
    for (qsizetype i = 0; i < table.size(); ++i) {
        if (table.at(i).code == code)
            return static_cast<int>(i);
    }
    return -1;
}

TranslationController::TranslationController(QObject *parent)
    : QObject(parent)
    , m_selectedIndex(indexOf(allTranslations().currentLanguage()))
{
}

void TranslationController::setSelectedIndex(int index)
{
    // Brought to -1 before the comparison, so setting one bad index after another sends no
    // repeated signal. With two languages, 2 becomes -1.
    if (index < -1 || index >= languageTable().size())
        index = -1;
    if (index == m_selectedIndex)
        return;
    m_selectedIndex = index;
    Q_EMIT selectedIndexChanged();
}

QVariantList TranslationController::languages() const
{
    const FontSupportBridge fonts;
    QVariantList out;
    for (const Language &language : languageTable()) {
        out.append(QVariantMap{
            {QStringLiteral("code"), language.code},
            {QStringLiteral("name"), language.name},
            {QStringLiteral("badge"), fonts.canDraw(language.flag) ? language.flag : language.code.toUpper()},
        });
    }
    return out;
}

void TranslationController::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
}

QCoro::Task<void> TranslationController::setLanguageTask()
{
    if (m_selectedIndex < 0 || m_selectedIndex >= languageTable().size() || m_busy)
        co_return;
    // Copied before the wait, since the pick can still change while the service is being told.
    const QString code = languageTable().at(m_selectedIndex).code;
    QPointer self(this);
    setBusy(true);

    // The interface switches at once; the texts arrive when the file is read.
    allTranslations().setNewLanguage(code, /*save=*/true).then([code](bool loaded) {
        if (!loaded)
            qCWarning(lcLanguageSheet) << "no texts could be loaded for" << code;
    });
    if (const auto locale = allTranslations().locale())
        QLocale::setDefault(*locale);

    if (auto *session = Get::find<CoreAuthController>()) {
        const bool stored = co_await session->setLanguage(code);
        // A refusal is only logged: the interface has already switched, so the sheet closes all
        // the same.
        if (!stored)
            qCWarning(lcLanguageSheet) << "the service did not store the language" << code;
    }
    // The sheet may have been closed during the wait, taking this object with it.
    if (!self)
        co_return;
    setBusy(false);
    Q_EMIT closeRequested();
}

void TranslationController::setLanguage()
{
    detach(setLanguageTask(), "changing the language"); // the sheet closes when it is done
}

} // namespace brivane
