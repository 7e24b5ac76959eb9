/*
 * Loads one language's JSON file into a hash and answers lookups from it. setNewLanguage() does
 * the work: it switches the code, reads and parses the file, swaps in the new table, saves the
 * choice if asked, and then tells the callback and the signal's listeners. init() is the start-up
 * way into it and acts only while no language is set. The preferred language is kept through
 * SharedPreference, apart from the loaded state.
 */
#include "translations.h"

#include "helpers/language_codes.h"
#include "helpers/shared_preference.h"

#include <QDebug>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace brivane {

// Feeds supportedLocales() only. setNewLanguage() does not consult it, so an unlisted code fails
// when its file cannot be opened.
const QStringList GlobalTranslations::supportedLanguages{QStringLiteral("en"), QStringLiteral("tr")};

GlobalTranslations &GlobalTranslations::instance()
{
    // Never deleted, so references stay valid while other static objects are destroyed at exit.
    static GlobalTranslations *translations = new GlobalTranslations();
    return *translations;
}

QString GlobalTranslations::text(const QString &key) const
{
    if (m_table) {
        const auto it = m_table->constFind(key);
        if (it != m_table->constEnd())
            return *it;
    }
    // A miss gives a visible marker instead of an empty text: "** cancel not found" for the key
    // cancel.
    return QStringLiteral("** ") + key + QStringLiteral(" not found");
}

QCoro::Task<void> GlobalTranslations::init(QString language)
{
    // The test is on the locale, not the table, so a failed first load also counts as initialised.
    if (!m_locale)
        co_await setNewLanguage(std::move(language), false);
}

QString GlobalTranslations::currentLanguage() const
{
    if (!m_locale)
        return QStringLiteral("en");
    return QString::fromStdString(canonicalLanguageCode(m_languageCode.toStdString()));
}

QList<QLocale> GlobalTranslations::supportedLocales() const
{
    QList<QLocale> locales;
    for (const auto &code : supportedLanguages)
        locales.append(QLocale(code));
    return locales;
}

// The parameters are taken by value because a coroutine can outlive the caller's temporaries; a
// reference could dangle after a suspension.
QCoro::Task<bool> GlobalTranslations::setNewLanguage(QString language, bool save)
{
    if (language.isEmpty())
        language = QStringLiteral("en");

    // The locale switches before the file is read: a failed load leaves the
    // new code reported with the old texts, and the caller learns of it.
    m_languageCode = language;
    m_locale = QLocale(language);

    // The path uses the canonical code, so iw opens i18n_he.json. The two assignments above must
    // come first, as currentLanguage() answers en while no locale is set.
    QFile file(assetPathPrefix + currentLanguage() + QStringLiteral(".json"));
    if (!file.open(QIODevice::ReadOnly)) {
        qDebug().noquote() << "Unable to load asset:" << file.fileName();
        co_return false;
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        qDebug().noquote() << "Translation file" << file.fileName() << "is not a JSON object:" << error.errorString();
        co_return false;
    }
    // Filled apart from m_table, which is replaced only once the file has proved readable and well
    // formed.
    QHash<QString, QString> table;
    const QJsonObject object = document.object();
    table.reserve(object.size());
    for (auto it = object.begin(); it != object.end(); ++it)
        table.insert(it.key(), it.value().toString());
    m_table = std::move(table);
    // Raised before the signal, so bindings that re-evaluate on it see the new number and the new
    // texts together.
    ++m_revision;

    // Reached only after a successful load, so a language without a usable file is not remembered.
    // The code is stored as given, not in canonical form.
    if (save)
        co_await setPreferredLanguage(language);

    if (m_onLocaleChanged)
        m_onLocaleChanged();
    Q_EMIT languageChanged();
    co_return true;
}

QCoro::Task<QString> GlobalTranslations::getPreferredLanguage()
{
    co_return co_await _getApplicationSavedInformation(languageKey);
}

QCoro::Task<bool> GlobalTranslations::setPreferredLanguage(QString language)
{
    co_return co_await _setApplicationSavedInformation(languageKey, std::move(language));
}

QCoro::Task<QString> GlobalTranslations::_getApplicationSavedInformation(QString key)
{
    // The temporary SharedPreference lives until the whole co_await expression is finished, so it
    // outlasts the suspension.
    co_return co_await SharedPreference().getString(std::move(key));
}

QCoro::Task<bool> GlobalTranslations::_setApplicationSavedInformation(QString key, QString value)
{
    co_return co_await SharedPreference().setString(std::move(key), std::move(value));
}

// The revision is left to keep counting and no signal is sent; the saved preference is not touched
// either.
void GlobalTranslations::resetForTests()
{
    m_locale.reset();
    m_languageCode.clear();
    m_table.reset();
    m_onLocaleChanged = nullptr;
}

} // namespace brivane
