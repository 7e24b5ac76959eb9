/*
 * Stands in for both the dialog presenter and the navigation seam by registering itself on
 * construction and clearing both on destruction. Calls are only stored or counted, so a test reads
 * the lists afterwards and presses a button through the kept request. One instance should live at
 * a time, since the destructor clears the seams whichever object is installed.
 */
#pragma once

#include "global_components/dialog_presenter.h"

#include <QStringList>

#include <memory>
#include <vector>

namespace brivane::testing {

// Records what controllers asked to show, so tests can press the buttons.
class RecordingPresenter final : public DialogPresenter, public NavigationSeam
{
public:
    RecordingPresenter()
    {
        DialogPresenter::setInstance(this);
        NavigationSeam::setInstance(this);
    }
    ~RecordingPresenter() override
    {
        DialogPresenter::setInstance(nullptr);
        NavigationSeam::setInstance(nullptr);
    }

    void showCommonDialog(std::shared_ptr<CommonDialogRequest> request) override { dialogs.push_back(std::move(request)); }
    void closeDialog() override { ++closed; }
    void showSnackbar(const QString &title, const QString &message, int durationMs) override
    {
        // Title "A", message "B" and 3000 ms are stored as "A|B|3000".
        snackbars.append(title + QStringLiteral("|") + message + QStringLiteral("|") + QString::number(durationMs));
    }
    double windowWidth() const override { return width; }
    void pushNamed(const QString &route) override { pushed.append(route); }

    std::vector<std::shared_ptr<CommonDialogRequest>> dialogs;
    QStringList snackbars;
    QStringList pushed;
    int closed = 0;
    double width = 1280;
};

} // namespace brivane::testing
