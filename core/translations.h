#pragma once

#include <QCoroTask>
#include <QHash>
#include <QLocale>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace brivane {

// The translation store: one process-wide instance that loads the text table
// of the chosen language from the resources and answers lookups by key.
class GlobalTranslations : public QObject
{
    Q_OBJECT
    // Bumped after every successful load so QML bindings that call text()
    // through `GlobalTranslations.revision` re-evaluate.
    Q_PROPERTY(int revision READ revision NOTIFY languageChanged)
    Q_PROPERTY(QString currentLanguage READ currentLanguage NOTIFY languageChanged)

public:
    static GlobalTranslations &instance();

    static inline const QString languageKey = QStringLiteral("MyApplication_") + QStringLiteral("language");
    static inline const QString assetPathPrefix = QStringLiteral(":/packages/brivane_core/locale/i18n_");
    static const QStringList supportedLanguages; // "en", "tr"

    Q_INVOKABLE [[nodiscard]] QString text(const QString &key) const;

    QCoro::Task<void> init(QString language);
    // Loads the table of `language` ("" means English); with `save` the choice
    // is remembered for the next start. Yields false when the language's file
    // cannot be loaded; the previous table then stays in use.
    QCoro::Task<bool> setNewLanguage(QString language, bool save = false);

    QCoro::Task<QString> getPreferredLanguage();
    QCoro::Task<bool> setPreferredLanguage(QString language);

    [[nodiscard]] QString currentLanguage() const;
    [[nodiscard]] std::optional<QLocale> locale() const { return m_locale; }
    [[nodiscard]] QList<QLocale> supportedLocales() const;
    [[nodiscard]] int revision() const { return m_revision; }

    void setOnLocaleChangedCallback(std::function<void()> callback) { m_onLocaleChanged = std::move(callback); }

    // Back to the state before the first load (tests).
    void resetForTests();

Q_SIGNALS:
    void languageChanged();

private:
    GlobalTranslations() = default;

    QCoro::Task<QString> _getApplicationSavedInformation(QString key);
    QCoro::Task<bool> _setApplicationSavedInformation(QString key, QString value);

    std::optional<QLocale> m_locale;
    QString m_languageCode; // the code as given, before canonicalisation
    std::optional<QHash<QString, QString>> m_table;
    std::function<void()> m_onLocaleChanged;
    int m_revision = 0;
};

// The top-level name the rest of the program uses.
inline GlobalTranslations &allTranslations()
{
    return GlobalTranslations::instance();
}

} // namespace brivane
