/*
 * Drives the report page: it holds the filters, builds the report from logs, projects, clients,
 * currencies and billing rules, and turns it into rows of ready text and into files. An edit of
 * the filters ends in filtersEdited(), which signals, stores the filters and calls rebuild();
 * changes in the followed lists and the language lead to rebuild() without storing. rebuild()
 * replaces m_report, m_rows and m_totals together, and exportAs() writes the m_report it left.
 * Filters are stored only once openAndWait() has read the kept ones, which would otherwise be
 * overwritten unread.
 */
#include "reports/report_page_controller.h"

#include "data_controllers/billing_controller.h"
#include "data_controllers/client_controller.h"
#include "data_controllers/core_auth_controller.h"
#include "data_controllers/currency_controller.h"
#include "data_controllers/log_controller.h"
#include "data_controllers/project_controller.h"
#include "helpers/date_format.h"
#include "helpers/detach.h"
#include "helpers/logging.h"
#include "helpers/shared_preference.h"
#include "reports/report_texts.h"
#include "router/router.h"
#include "state/controller_registry.h"
#include "translations.h"

#include <QDir>
#include <QStandardPaths>

namespace brivane {

namespace {

// These take the place of a list whose controller pointer is null, so the loops and buildReport()
// get an empty list and need no case of their own.
const RecordList<LogObject> kNoLogs;
const RecordList<Project> kNoProjects;
const RecordList<Client> kNoClients;
const RecordList<Currency> kNoCurrencies;

QString textOf(const char *key)
{
    return allTranslations().text(QString::fromLatin1(key));
}

QString defaultExportFolder()
{
    // writableLocation() may name a folder that does not exist, hence the check; without Downloads
    // and Documents the home folder is taken.
    for (const auto location : {QStandardPaths::DownloadLocation, QStandardPaths::DocumentsLocation}) {
        const QString folder = QStandardPaths::writableLocation(location);
        if (!folder.isEmpty() && QDir(folder).exists())
            return folder;
    }
    return QDir::homePath();
}

} // namespace

ReportPageController::ReportPageController()
    : m_projects(Get::find<ProjectController>())
    , m_clients(Get::find<ClientController>())
    , m_logs(Get::find<LogController>())
    , m_currencies(Get::find<CurrencyController>())
    , m_auth(Get::find<CoreAuthController>())
    , m_exportFolder(defaultExportFolder())
{
}

ReportPageController::~ReportPageController() = default;

void ReportPageController::onInit()
{
    Controller::onInit();
    m_filters.setFirstDayOfWeek(QLocale(allTranslations().currentLanguage()).firstDayOfWeek());
    // The report follows the lists it is built from and the language it speaks.
    const auto follow = [this](RecordListModelBase *model) {
        if (model)
            connect(model, &RecordListModelBase::changed, this, &ReportPageController::rebuild);
    };
    if (m_logs) {
        follow(m_logs->logsModel());
        connect(m_logs, &Controller::updated, this, &ReportPageController::rebuild);
    }
    if (m_projects)
        follow(m_projects->projectsModel());
    if (m_clients)
        follow(m_clients->clientsModel());
    // Rules arrive after the lists and change while a report is open: the
    // report is rebuilt from them each time.
    if (ControllerRegistry::instance().isRegistered<BillingController>()) {
        auto *billing = Get::find<BillingController>();
        // Replaces whatever setBillingSource() gave earlier; a source set after onInit() takes its
        // place in turn.
        m_billing = billing;
        connect(billing, &Controller::updated, this, &ReportPageController::rebuild);
    }
    // The first weekday can move the bounds of a shown week, and the choices hold translated
    // names. keepFilters() is left out, since the user chose nothing new.
    connect(&allTranslations(), &GlobalTranslations::languageChanged, this, [this] {
        m_filters.setFirstDayOfWeek(QLocale(allTranslations().currentLanguage()).firstDayOfWeek());
        Q_EMIT filtersChanged();
        Q_EMIT choicesChanged();
        rebuild();
    });
    rebuild();
}

// Only the pointer is kept, so the source has to outlive its use here.
void ReportPageController::setBillingSource(const BillingSource *source)
{
    m_billing = source;
    rebuild();
}

void ReportPageController::open(const QVariantMap &routeParameters)
{
    detach(openAndWait(routeParameters), "opening the report");
}

// Takes the parameters by value, because the coroutine can run on after open() has returned, when
// the caller's map may be gone.
QCoro::Task<void> ReportPageController::openAndWait(QVariantMap routeParameters)
{
    QPointer<ReportPageController> self(this);
    SharedPreference preferences;
    const QString kept = co_await preferences.getString(ReportFilters::preferenceKey);
    if (!self)
        co_return;
    if (!kept.isEmpty() && !m_filters.fromText(kept))
        qCWarning(lcData) << "the kept report filters could not be read; the report starts anew";
    // A report opened from a client or a project is that one's.
    bool ok = false;
    // The route goes before the kept filters. Missing or non-numeric text leaves ok false, and ids
    // below 1 are ignored as well.
    const qint64 projectId = routeParameters.value(QStringLiteral("project_id")).toString().toLongLong(&ok);
    if (ok && projectId > 0) {
        qint64 clientOfProject = 0;
        if (m_projects) {
            for (const auto &p : m_projects->projects()) {
                if (p && p->id == projectId)
                    clientOfProject = p->clientId.value_or(0);
            }
        }
        // The client goes first: a change of client clears the project, so the other order would
        // lose the project just set. A project that is not in the list, or has no client, is shown
        // with no client chosen.
        m_filters.setClientId(clientOfProject > 0 ? std::optional<qint64>(clientOfProject) : std::nullopt);
        m_filters.setProjectId(projectId);
    } else {
        const qint64 clientId = routeParameters.value(QStringLiteral("client_id")).toString().toLongLong(&ok);
        if (ok && clientId > 0) {
            m_filters.setClientId(clientId);
            // Needed even after setClientId(), which returns early for the client already kept and
            // would leave the kept project in place.
            m_filters.setProjectId(std::nullopt);
        }
    }
    // Has to precede filtersEdited(), as keepFilters() stores nothing before it. A client or
    // project taken from the route is thereby stored too.
    m_ready = true;
    Q_EMIT readyChanged();
    filtersEdited();
}

void ReportPageController::setPeriod(int period)
{
    if (period < 0 || period > static_cast<int>(ReportPeriod::Range))
        return;
    m_filters.setPeriod(static_cast<ReportPeriod>(period));
    filtersEdited();
}

bool ReportPageController::setRange(const QString &from, const QString &to)
{
    // Expects ISO dates such as 2024-03-01. Other text becomes an invalid date, which setRange()
    // refuses, and then nothing is signalled or stored.
    if (!m_filters.setRange(QDate::fromString(from, Qt::ISODate), QDate::fromString(to, Qt::ISODate)))
        return false;
    filtersEdited();
    return true;
}

void ReportPageController::setClientId(qint64 id)
{
    m_filters.setClientId(id > 0 ? std::optional<qint64>(id) : std::nullopt);
    filtersEdited();
}

void ReportPageController::setProjectId(qint64 id)
{
    m_filters.setProjectId(id > 0 ? std::optional<qint64>(id) : std::nullopt);
    filtersEdited();
}

void ReportPageController::previous()
{
    m_filters.step(-1);
    filtersEdited();
}

void ReportPageController::next()
{
    m_filters.step(1);
    filtersEdited();
}

void ReportPageController::back()
{
    Router::instance().back();
}

// The choices are signalled with each edit because projectChoices() depends on the chosen client.
void ReportPageController::filtersEdited()
{
    Q_EMIT filtersChanged();
    Q_EMIT choicesChanged();
    keepFilters();
    rebuild();
}

void ReportPageController::keepFilters()
{
    // Only what the user chose is kept: not before the kept filters were read.
    if (!m_ready)
        return;
    // The text is a parameter and not a capture: parameters are copied into the coroutine, while
    // captures belong to the temporary lambda, which is gone once this statement ends. The
    // coroutine does not use this, so the write can outlive the controller.
    detach(
        [](QString text) -> QCoro::Task<void> {
            SharedPreference preferences;
            if (!co_await preferences.setString(ReportFilters::preferenceKey, text))
                qCWarning(lcData) << "the report filters could not be kept";
        }(m_filters.toText()),
        "keeping the report filters");
}

QString ReportPageController::periodLabel() const
{
    const QString language = allTranslations().currentLanguage();
    const QDate from = m_filters.from();
    const QDate to = m_filters.to();
    // Noon, because in some time zones a clock change skips midnight, and a date at a missing time
    // could be shown wrongly.
    const auto at = [](const QDate &d) { return QDateTime(d, QTime(12, 0)); };
    switch (m_filters.period()) {
    case ReportPeriod::Day:
        return formatDateSkeleton(at(from), language, QStringLiteral("yMMMEd"));
    case ReportPeriod::Month:
        return formatDateSkeleton(at(from), language, QStringLiteral("yMMMM"));
    case ReportPeriod::Week:
    case ReportPeriod::Range:
        break;
    }
    ReportTexts texts = ReportTexts::current();
    return texts.rangeText(from, to);
}

QVariantList ReportPageController::clientChoices() const
{
    // Id 0 leads the list as the entry for all clients; setClientId() turns it back into no
    // filter. Clients without an id are left out, as they could not be chosen.
    QVariantList out{QVariantMap{{QStringLiteral("id"), 0}, {QStringLiteral("name"), textOf("reportAllClients")}}};
    for (const auto &c : m_clients ? m_clients->clients() : kNoClients) {
        if (c && c->id)
            out.append(QVariantMap{{QStringLiteral("id"), *c->id}, {QStringLiteral("name"), c->name.value_or(QString())}});
    }
    return out;
}

QVariantList ReportPageController::projectChoices() const
{
    QVariantList out{QVariantMap{{QStringLiteral("id"), 0}, {QStringLiteral("name"), textOf("reportAllProjects")}}};
    for (const auto &p : m_projects ? m_projects->projects() : kNoProjects) {
        if (!p || !p->id)
            continue;
        // Both sides are optional, so with client 7 chosen a project without a client is left out
        // too.
        if (m_filters.clientId() && p->clientId != m_filters.clientId())
            continue;
        out.append(QVariantMap{{QStringLiteral("id"), *p->id}, {QStringLiteral("name"), p->name.value_or(QString())}});
    }
    return out;
}

QString ReportPageController::billableTotal() const
{
    return ReportTexts::current().duration(m_report.billableMinutes);
}

QString ReportPageController::nonBillableTotal() const
{
    return ReportTexts::current().duration(m_report.nonBillableMinutes);
}

void ReportPageController::rebuild()
{
    const ReportSources sources{m_logs ? m_logs->logs() : kNoLogs, m_projects ? m_projects->projects() : kNoProjects,
                                m_clients ? m_clients->clients() : kNoClients,
                                m_currencies ? m_currencies->currencies() : kNoCurrencies, m_billing};
    m_report = buildReport(sources, m_filters.filter());

    const ReportTexts texts = ReportTexts::current();
    // Amounts are not added up here but put side by side, one part for each sum, since each has
    // its own currency.
    const auto amounts = [&](const std::vector<ReportSum> &sums) {
        QStringList parts;
        for (const ReportSum &s : sums)
            parts << texts.money(s.amountMinor, s.currency);
        return parts.join(QStringLiteral(" · "));
    };
    const auto line = [](const char *kind, const QString &title, const QString &billable, const QString &nonBillable,
                         const QString &amount) {
        return QVariantMap{{QStringLiteral("kind"), QString::fromLatin1(kind)},
                           {QStringLiteral("title"), title},
                           {QStringLiteral("billable"), billable},
                           {QStringLiteral("nonBillable"), nonBillable},
                           {QStringLiteral("amount"), amount}};
    };
    m_rows.clear();
    // Running positions in m_report.clients and m_report.projectTotals. They fit only while groups
    // come sorted by client and then project, with both lists in that same order: for groups of
    // projects A, A, B of one client and C of another, client lines come at groups 0 and 3,
    // project lines at 0, 2 and 3.
    std::size_t client = 0;
    std::size_t projectTotal = 0;
    for (std::size_t g = 0; g < m_report.groups.size(); ++g) {
        const ReportGroup &group = m_report.groups[g];
        const ReportProject &project = m_report.projects[static_cast<std::size_t>(group.project)];
        const bool firstOfClient = g == 0
            || m_report.projects[static_cast<std::size_t>(m_report.groups[g - 1].project)].clientId != project.clientId;
        if (firstOfClient) {
            const ReportClientTotal &ct = m_report.clients[client++];
            // Minutes can be added across currencies where amounts cannot: 120 minutes in one and
            // 30 in another make 150 on a line with two amounts.
            qint64 billable = 0, nonBillable = 0;
            for (const ReportSum &s : ct.sums) {
                billable += s.billableMinutes;
                nonBillable += s.nonBillableMinutes;
            }
            m_rows.append(line("client", ct.clientName, texts.duration(billable), texts.duration(nonBillable),
                               amounts(ct.sums)));
        }
        const bool firstOfProject = g == 0 || m_report.groups[g - 1].project != group.project;
        if (firstOfProject) {
            const ReportProjectTotal &pt = m_report.projectTotals[projectTotal++];
            m_rows.append(line("project", project.name, texts.duration(pt.billableMinutes),
                               texts.duration(pt.nonBillableMinutes), texts.money(pt.amountMinor, project.currency)));
        }
        // A custom range gets no period lines; its rows end at the project.
        if (m_filters.period() != ReportPeriod::Range) {
            const QString title = m_filters.period() == ReportPeriod::Day
                ? formatDateSkeleton(QDateTime(group.periodStart, QTime(12, 0)), allTranslations().currentLanguage(),
                                     QStringLiteral("yMMMEd"))
                : m_filters.period() == ReportPeriod::Month
                    ? formatDateSkeleton(QDateTime(group.periodStart, QTime(12, 0)),
                                         allTranslations().currentLanguage(), QStringLiteral("yMMMM"))
                    : texts.rangeText(group.periodStart, group.periodEnd);
            m_rows.append(line("period", title, texts.duration(group.billableMinutes),
                               texts.duration(group.nonBillableMinutes),
                               texts.money(group.amountMinor, project.currency)));
        }
    }
    m_totals.clear();
    for (const ReportSum &s : m_report.totals) {
        m_totals.append(QVariantMap{{QStringLiteral("amount"), texts.money(s.amountMinor, s.currency)},
                                    {QStringLiteral("billable"), texts.duration(s.billableMinutes)},
                                    {QStringLiteral("nonBillable"), texts.duration(s.nonBillableMinutes)}});
    }
    // Comes last, so that whoever reads on this signal finds rows and totals of the same report.
    Q_EMIT reportChanged();
}

void ReportPageController::setExportFolder(const QString &folder)
{
    if (folder == m_exportFolder)
        return;
    m_exportFolder = folder;
    Q_EMIT exportChanged();
}

QString ReportPageController::fileNameFor(const QString &kind) const
{
    const QString from = m_filters.from().toString(Qt::ISODate);
    const QString to = m_filters.to().toString(Qt::ISODate);
    // kind doubles as the extension: 1 to 31 March 2024 as csv gives
    // brivane-report-2024-03-01_2024-03-31.csv. The same dates and kind give the same name again,
    // whichever client or project is chosen.
    return QStringLiteral("brivane-report-%1_%2.%3").arg(from, to, kind);
}

ExportOutcome ReportPageController::exportAs(const QString &kind)
{
    // What gets written is m_report as the last rebuild() left it; nothing is built anew.
    const QString path = QDir(m_exportFolder).filePath(fileNameFor(kind));
    const ReportTexts texts = ReportTexts::current();
    ExportOutcome outcome;
    if (kind == QLatin1String("csv")) {
        outcome = writeReportCsv(m_report, texts, path);
    } else if (kind == QLatin1String("xlsx")) {
        outcome = writeReportXlsx(m_report, texts, path);
    } else if (kind == QLatin1String("pdf")) {
        ReportHeading heading{QString(), m_filters.from(), m_filters.to()};
        if (m_auth && m_auth->getUser()) {
            const auto &user = *m_auth->getUser();
            // The name if there is one, else the e-mail address, else nothing; without a user the
            // heading has no name.
            heading.userName = user.name && !user.name->isEmpty() ? *user.name : user.email.value_or(QString());
        }
        outcome = writeReportPdf(m_report, texts, heading, path);
    } else {
        // Goes through the same reporting below as a failed write, though no writer was called.
        outcome = {ExportOutcome::Kind::Failed, path, QStringLiteral("unknown kind of file")};
    }
    m_exportOk = outcome.ok();
    // Cleared on failure, so the path of an earlier export does not stay next to the message of a
    // failed one.
    m_lastExportPath = outcome.ok() ? path : QString();
    // The failure text gets both values in one arg() call, so a %1 or %2 within the path is not
    // taken for a placeholder.
    m_exportMessage = outcome.ok() ? textOf("reportExported").arg(QDir::toNativeSeparators(path))
                                   : textOf("reportExportFailed").arg(QDir::toNativeSeparators(path), outcome.detail);
    if (!outcome.ok())
        qCWarning(lcData) << "the report could not be written:" << path << outcome.detail;
    Q_EMIT exportChanged();
    return outcome;
}

void ReportPageBinding::dependencies()
{
    Get::lazyPut<ReportPageController>();
}

} // namespace brivane
