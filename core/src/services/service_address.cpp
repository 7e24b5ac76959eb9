/*
 * Turns typed text into one normalized base address, and derives from such an address its display
 * text, its token key and whether it is on this computer. Parsing either gives a base or an empty
 * URL with a translation key for the problem. The other functions take the base as given and do
 * not check it again.
 */
#include "services/service_address.h"

#include <QHostAddress>

namespace brivane {

namespace {
ServiceAddress refused(const char *key)
{
    return ServiceAddress{QUrl(), QString::fromLatin1(key)};
}
} // namespace

ServiceAddress ServiceAddress::parse(const QString &typed)
{
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return refused("serviceAddressEmpty");
    if (text.contains(QLatin1Char(' ')))
        return refused("serviceAddressInvalid");

    QUrl url;
    // The test is for "://" and not for a scheme, because in "myhost:9000" a URL parser would take
    // "myhost" as the scheme.
    if (text.contains(QLatin1String("://"))) {
        url = QUrl(text, QUrl::StrictMode);
        if (url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0)
            return refused("serviceAddressNotHttps");
    } else {
        // "host" or "host:port" (an IPv6 address in brackets).
        url = QUrl(QStringLiteral("https://") + text, QUrl::StrictMode);
        // Only the short form gets defaultPort; a full https address without a port keeps none,
        // which means 443.
        if (url.isValid() && url.port() == -1)
            url.setPort(defaultPort);
        if (url.isValid() && !url.path().isEmpty())
            return refused("serviceAddressInvalid");
    }
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment())
        return refused("serviceAddressInvalid");

    url.setScheme(QStringLiteral("https"));
    url.setHost(url.host().toLower());
    QString path = url.path();
    // "/" becomes "/api", "/v1//" becomes "/v1/api", and "/api/" stays "/api". The slash in the
    // test matters: "/myapi" becomes "/myapi/api".
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    if (!path.endsWith(QLatin1String("/api")))
        path += QStringLiteral("/api");
    url.setPath(path);
    return ServiceAddress{url, QString()};
}

bool ServiceAddress::isThisComputer(const QUrl &base)
{
    const QString host = base.host();
    if (host == QLatin1String("localhost"))
        return true;
    // A host name gives a null address, since nothing is looked up here; a name other than
    // localhost is thus not local, even if it resolves to 127.0.0.1.
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

QString ServiceAddress::shortForm(const QUrl &base)
{
    QString text = base.host(QUrl::FullyDecoded);
    // host() returns an IPv6 address without brackets; they are put back so that the port stays
    // readable, as in [::1]:8443.
    if (text.contains(QLatin1Char(':')))
        text = QLatin1Char('[') + text + QLatin1Char(']');
    text += QLatin1Char(':') + QString::number(base.port(443));
    if (base.path() != QLatin1String("/api"))
        text += base.path();
    return text;
}

QString ServiceAddress::tokenKey(const QUrl &base, const QUrl &buildDefault)
{
    if (base.adjusted(QUrl::StripTrailingSlash) == buildDefault.adjusted(QUrl::StripTrailingSlash))
        return QStringLiteral("token");
    return QStringLiteral("token@") + base.toString(QUrl::FullyEncoded);
}

} // namespace brivane
