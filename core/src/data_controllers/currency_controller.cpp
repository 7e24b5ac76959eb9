#include "data_controllers/currency_controller.h"

namespace brivane {

CurrencyController::CurrencyController(Services &services, QObject *parent)
    : Controller(parent)
    , m_services(services)
{
}

void CurrencyController::onInit()
{
    Controller::onInit();
    load(); // not awaited
}

QCoro::Task<void> CurrencyController::load()
{
    m_currencies = co_await m_services.getCurrencies();
    Q_EMIT currenciesChanged();
}

QStringList CurrencyController::getCurrencySymbols() const
{
    QStringList symbols;
    for (const auto &currency : m_currencies) {
        if (currency && currency->symbols)
            symbols.append(*currency->symbols);
    }
    return symbols;
}

} // namespace brivane
