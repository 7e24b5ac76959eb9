/*
 * Turns one macro list of accessor and key pairs into a class with a method per pair, so screens
 * ask for a text by method name instead of by string. A call goes from the accessor to
 * allTranslations().text() with the key fixed in that row, and the QString found there is
 * returned. The list is the only place where an accessor is tied to its key; the class body is
 * generated from it. The key table declared at the end is separate from the list, so a new
 * sentence has to be entered in both, and the count raised with them.
 */
#pragma once

#include "translations.h"

namespace brivane {

// Every translation key the screens show, as a named accessor, so a typo in a
// key is a compile error instead of a "** key not found" on screen.
// Six keys are only looked up directly by name (the navigation titles and
// "loading"). Three keys are C++ keywords, so their accessors carry a "Text"
// suffix: deleteText(), andText(), usingText(). continueWithMail() reads
// "continueWithEmail".
// clang-format off
#define BRIVANE_APP_SENTENCES(BRIVANE_SENTENCE) \
    BRIVANE_SENTENCE(cancel, "cancel") \
    BRIVANE_SENTENCE(close, "close") \
    BRIVANE_SENTENCE(ok, "ok") \
    BRIVANE_SENTENCE(deleteText, "delete") \
    BRIVANE_SENTENCE(update, "update") \
    BRIVANE_SENTENCE(select, "select") \
    BRIVANE_SENTENCE(start, "start") \
    BRIVANE_SENTENCE(finish, "finish") \
    BRIVANE_SENTENCE(pause, "pause") \
    BRIVANE_SENTENCE(continueText, "continueText") \
    BRIVANE_SENTENCE(later, "later") \
    BRIVANE_SENTENCE(verify, "verify") \
    BRIVANE_SENTENCE(error, "error") \
    BRIVANE_SENTENCE(success, "success") \
    BRIVANE_SENTENCE(somethingWrong, "somethingWrong") \
    BRIVANE_SENTENCE(pleaseWait, "pleaseWait") \
    BRIVANE_SENTENCE(areYouSure, "areYouSure") \
    BRIVANE_SENTENCE(details, "details") \
    BRIVANE_SENTENCE(overview, "overview") \
    BRIVANE_SENTENCE(total, "total") \
    BRIVANE_SENTENCE(status, "status") \
    BRIVANE_SENTENCE(type, "type") \
    BRIVANE_SENTENCE(date, "date") \
    BRIVANE_SENTENCE(title, "title") \
    BRIVANE_SENTENCE(name, "name") \
    BRIVANE_SENTENCE(email, "email") \
    BRIVANE_SENTENCE(phone, "phone") \
    BRIVANE_SENTENCE(whatsappPhone, "whatsappPhone") \
    BRIVANE_SENTENCE(note, "note") \
    BRIVANE_SENTENCE(notes, "notes") \
    BRIVANE_SENTENCE(by, "by") \
    BRIVANE_SENTENCE(andText, "and") \
    BRIVANE_SENTENCE(usingText, "using") \
    BRIVANE_SENTENCE(last, "last") \
    BRIVANE_SENTENCE(days, "days") \
    BRIVANE_SENTENCE(mins, "mins") \
    BRIVANE_SENTENCE(work, "work") \
    BRIVANE_SENTENCE(price, "price") \
    BRIVANE_SENTENCE(currency, "currency") \
    BRIVANE_SENTENCE(currencyType, "currencyType") \
    BRIVANE_SENTENCE(client, "client") \
    BRIVANE_SENTENCE(project, "project") \
    BRIVANE_SENTENCE(transaction, "transaction") \
    BRIVANE_SENTENCE(logs, "logs") \
    BRIVANE_SENTENCE(tracker, "tracker") \
    BRIVANE_SENTENCE(fieldIsRequired, "fieldIsRequired") \
    BRIVANE_SENTENCE(enterMoreLetter, "enterMoreLetter") \
    BRIVANE_SENTENCE(enterMoreLetter3, "enterMoreLetter3") \
    BRIVANE_SENTENCE(enterMoreLetter15, "enterMoreLetter15") \
    BRIVANE_SENTENCE(invalidEmail, "invalidEmail") \
    BRIVANE_SENTENCE(january, "january") \
    BRIVANE_SENTENCE(february, "february") \
    BRIVANE_SENTENCE(march, "march") \
    BRIVANE_SENTENCE(april, "april") \
    BRIVANE_SENTENCE(may, "may") \
    BRIVANE_SENTENCE(june, "june") \
    BRIVANE_SENTENCE(july, "july") \
    BRIVANE_SENTENCE(august, "august") \
    BRIVANE_SENTENCE(september, "september") \
    BRIVANE_SENTENCE(october, "october") \
    BRIVANE_SENTENCE(november, "november") \
    BRIVANE_SENTENCE(december, "december") \
    BRIVANE_SENTENCE(clientList, "clientList") \
    BRIVANE_SENTENCE(projectList, "projectList") \
    BRIVANE_SENTENCE(transactionList, "transactionList") \
    BRIVANE_SENTENCE(clientDetail, "clientDetail") \
    BRIVANE_SENTENCE(projectDetail, "projectDetail") \
    BRIVANE_SENTENCE(welcome, "welcome") \
    BRIVANE_SENTENCE(everythingYouNeedInPocket, "everythingYouNeedInPocket") \
    BRIVANE_SENTENCE(onboardingScreenHeading1, "onboardingScreenHeading1") \
    BRIVANE_SENTENCE(onboardingScreenHeading2, "onboardingScreenHeading2") \
    BRIVANE_SENTENCE(onboardingScreenHeading3, "onboardingScreenHeading3") \
    BRIVANE_SENTENCE(continueWithMail, "continueWithEmail") \
    BRIVANE_SENTENCE(byContinuing, "byContinuing") \
    BRIVANE_SENTENCE(termsAndConditions, "termsAndConditions") \
    BRIVANE_SENTENCE(privacyPolicy, "privacyPolicy") \
    BRIVANE_SENTENCE(letMeSeeAppFirst, "letMeSeeAppFirst") \
    BRIVANE_SENTENCE(signIn, "signIn") \
    BRIVANE_SENTENCE(signUp, "signUp") \
    BRIVANE_SENTENCE(login, "login") \
    BRIVANE_SENTENCE(logout, "logout") \
    BRIVANE_SENTENCE(toLogin, "toLogin") \
    BRIVANE_SENTENCE(toSignUp, "toSignUp") \
    BRIVANE_SENTENCE(whatIsYourMail, "whatIsYourMail") \
    BRIVANE_SENTENCE(yourEmail, "yourEmail") \
    BRIVANE_SENTENCE(yourPassword, "yourPassword") \
    BRIVANE_SENTENCE(forgotPass, "forgotPass") \
    BRIVANE_SENTENCE(enterCode, "enterCode") \
    BRIVANE_SENTENCE(resetPassword, "resetPassword") \
    BRIVANE_SENTENCE(changePassword, "changePassword") \
    BRIVANE_SENTENCE(newPassword, "newPassword") \
    BRIVANE_SENTENCE(newPasswordAgain, "newPasswordAgain") \
    BRIVANE_SENTENCE(spasword, "spasword") \
    BRIVANE_SENTENCE(passwordShouldBeSame, "passwordShouldBeSame") \
    BRIVANE_SENTENCE(youAreChanging, "youAreChanging") \
    BRIVANE_SENTENCE(areYouSureToLogout, "areYouSureToLogout") \
    BRIVANE_SENTENCE(deleteAccount, "deleteAccount") \
    BRIVANE_SENTENCE(deleteAccountDescription, "deleteAccountDescription") \
    BRIVANE_SENTENCE(successfullyDeleted, "successfullyDeleted") \
    BRIVANE_SENTENCE(seeYou, "seeYou") \
    BRIVANE_SENTENCE(restrictedScreen, "restrictedScreen") \
    BRIVANE_SENTENCE(turnBackToLogin, "turnBackToLogin") \
    BRIVANE_SENTENCE(clearAndLogin, "clearAndLogin") \
    BRIVANE_SENTENCE(dashboardExampleWelcome, "dashboardExampleWelcome") \
    BRIVANE_SENTENCE(exportYourData, "exportYourData") \
    BRIVANE_SENTENCE(downloadYourData, "downloadYourData") \
    BRIVANE_SENTENCE(yourDataExported, "yourDataExported") \
    BRIVANE_SENTENCE(exportedData, "exportedData") \
    BRIVANE_SENTENCE(addClient, "addClient") \
    BRIVANE_SENTENCE(createClient, "createClient") \
    BRIVANE_SENTENCE(createNewClient, "createNewClient") \
    BRIVANE_SENTENCE(editClient, "editClient") \
    BRIVANE_SENTENCE(updateClient, "updateClient") \
    BRIVANE_SENTENCE(clientDelete, "clientDelete") \
    BRIVANE_SENTENCE(clientDeleteBody, "clientDeleteBody") \
    BRIVANE_SENTENCE(clientNeededTitle, "clientNeededTitle") \
    BRIVANE_SENTENCE(clientNeededBodyProject, "clientNeededBodyProject") \
    BRIVANE_SENTENCE(clientNeededBodyTransaction, "clientNeededBodyTransaction") \
    BRIVANE_SENTENCE(clientNeededBodyTrackLog, "clientNeededBodyTrackLog") \
    BRIVANE_SENTENCE(addProject, "addProject") \
    BRIVANE_SENTENCE(createProject, "createProject") \
    BRIVANE_SENTENCE(createNewProject, "createNewProject") \
    BRIVANE_SENTENCE(editProject, "editProject") \
    BRIVANE_SENTENCE(updateProject, "updateProject") \
    BRIVANE_SENTENCE(deleteProject, "deleteProject") \
    BRIVANE_SENTENCE(deleteProjectBody, "deleteProjectBody") \
    BRIVANE_SENTENCE(projectName, "projectName") \
    BRIVANE_SENTENCE(contractType, "contractType") \
    BRIVANE_SENTENCE(hourly, "hourly") \
    BRIVANE_SENTENCE(fixed, "fixed") \
    BRIVANE_SENTENCE(startDate, "startDate") \
    BRIVANE_SENTENCE(endDate, "endDate") \
    BRIVANE_SENTENCE(endDateOptional, "endDateOptional") \
    BRIVANE_SENTENCE(projectNeededTitle, "projectNeededTitle") \
    BRIVANE_SENTENCE(projectNeededBody, "projectNeededBody") \
    BRIVANE_SENTENCE(projectNeededBodyTrackLog, "projectNeededBodyTrackLog") \
    BRIVANE_SENTENCE(exportLogRecords, "exportLogRecords") \
    BRIVANE_SENTENCE(last7Days, "last7Days") \
    BRIVANE_SENTENCE(addTransaction, "addTransaction") \
    BRIVANE_SENTENCE(createTransaction, "createTransaction") \
    BRIVANE_SENTENCE(editTransaction, "editTransaction") \
    BRIVANE_SENTENCE(updateTransaction, "updateTransaction") \
    BRIVANE_SENTENCE(deleteTransaction, "deleteTransaction") \
    BRIVANE_SENTENCE(deleteTransactionBody, "deleteTransactionBody") \
    BRIVANE_SENTENCE(paid, "paid") \
    BRIVANE_SENTENCE(pending, "pending") \
    BRIVANE_SENTENCE(canceled, "canceled") \
    BRIVANE_SENTENCE(startTracker, "startTracker") \
    BRIVANE_SENTENCE(showTracker, "showTracker") \
    BRIVANE_SENTENCE(logTitle, "logTitle") \
    BRIVANE_SENTENCE(logNote, "logNote") \
    BRIVANE_SENTENCE(deleteLog, "deleteLog") \
    BRIVANE_SENTENCE(deleteLogBody, "deleteLogBody") \
    BRIVANE_SENTENCE(trackCompletedTitle, "trackCompletedTitle") \
    BRIVANE_SENTENCE(trackCompletedBody, "trackCompletedBody") \
    BRIVANE_SENTENCE(last7DaysLogs, "last7DaysLogs") \
    BRIVANE_SENTENCE(quickActions, "quickActions") \
    BRIVANE_SENTENCE(totalRevenue, "totalRevenue") \
    BRIVANE_SENTENCE(allTimes, "allTimes") \
    BRIVANE_SENTENCE(chooseLanguage, "chooseLanguage") \
    BRIVANE_SENTENCE(setLanguage, "setLanguage") \
    BRIVANE_SENTENCE(contactUsFeedback, "contactUsFeedback") \
    BRIVANE_SENTENCE(support, "support") \
    BRIVANE_SENTENCE(supportContent, "supportContent") \
    BRIVANE_SENTENCE(supportFeedback, "supportFeedback") \
    BRIVANE_SENTENCE(deviceInfo, "deviceInfo") \
    BRIVANE_SENTENCE(thanksForContactingUs, "thanksForContactingUs") \
    BRIVANE_SENTENCE(rateBrivane, "rateBrivane") \
    BRIVANE_SENTENCE(needUpdate, "needUpdate") \
    BRIVANE_SENTENCE(updateNewVersion, "updateNewVersion") \
    BRIVANE_SENTENCE(updateTheApp, "updateTheApp") \
    BRIVANE_SENTENCE(youMustUpgrade, "youMustUpgrade") \
    BRIVANE_SENTENCE(suggestFeature, "suggestFeature") \
    BRIVANE_SENTENCE(suggestTheFeature, "suggestTheFeature") \
    BRIVANE_SENTENCE(suggestFeatureDetail, "suggestFeatureDetail") \
    BRIVANE_SENTENCE(supportFeature, "supportFeature") \
    BRIVANE_SENTENCE(enterTitleOfFeature, "enterTitleOfFeature") \
    BRIVANE_SENTENCE(enterDescriptionOfFeature, "enterDescriptionOfFeature")

// Holds no data, so instances are interchangeable and cost nothing to create. Each accessor call
// does a fresh lookup and keeps no result, which means a text stored by a caller is not refreshed
// through this class; call the accessor again to get the current one. Accessor names must be
// unique in the list, since a repeated one would define the same member function twice and fail to
// compile. A repeated or misspelled key string, in contrast, still compiles, so the compiler
// guards the callers' spelling but not the second column of the list.
class AppSentences
{
public:
// Shapes one row of the list into one const member function. The row (deleteText, "delete")
// becomes QString deleteText() const, returning allTranslations().text(QStringLiteral("delete")).
// The second column has to be a string literal, because QStringLiteral builds its data at compile
// time and does not take a variable. The first column has to be a valid identifier, which is why
// the keys that are C++ keywords need another accessor name. In continueText the suffix belongs to
// the key itself, so both columns are the same there.
#define BRIVANE_SENTENCE(accessor, key) \
    [[nodiscard]] QString accessor() const { return allTranslations().text(QStringLiteral(key)); }
    // Passes the row macro by name into the list, where the parameter of the same name is replaced
    // by it in every row. This yields 178 member functions; the rows need no separators because
    // each expands to a complete function body. The row macro is undefined right afterwards so
    // that it does not leak into including files, while the list macro stays defined and can be
    // expanded again with a different row macro.
    BRIVANE_APP_SENTENCES(BRIVANE_SENTENCE)
#undef BRIVANE_SENTENCE
};
// clang-format on

// All translation keys the asset files must hold, in their documented order.
extern const char *const kTranslationKeys[];
// The 178 accessors above plus the six keys looked up directly by name make 184. The table is
// declared without a bound, so sizeof cannot give its length here, and code that walks it needs
// this number: valid indexes run from 0 to 183. Change it together with the table. A count that is
// too small would leave the last keys out of a walk, and one that is too large would read past the
// end of the array.
constexpr int kTranslationKeyCount = 184;

} // namespace brivane
