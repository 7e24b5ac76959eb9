#include "data_controllers/currency_controller.h"

#include "helpers/detach.h"

namespace brivane {

CurrencyController::CurrencyController(QObject *parent)
    : Controller(parent)
{
}

void CurrencyController::onInit()
{
    Controller::onInit();
    detach(load(), "loading the currencies");
}

QCoro::Task<void> CurrencyController::load()
{
    m_currencies = (co_await Api::instance().getCurrencies()).valueOr({});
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
