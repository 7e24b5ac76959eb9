#pragma once

#include "app_export.h"

#include <vector>

namespace brivane {

// One cell of a form row: an element with its flex (its columns), or the
// 20-unit space that follows an element narrower than the full row.
struct FormCell {
    int index = -1; // element index; -1 for a space
    int flex = 0;
    bool spacer = false;

    bool operator==(const FormCell &) const = default;
};
using FormRow = std::vector<FormCell>;

// Lays elements of `columns[i]` columns out in rows of twelve. An element of
// twelve or more joins the current row and closes it, with no space after
// it; a narrower one is followed by a space and closes the row when the row
// reaches exactly twelve; one that would overflow starts a new row. The
// last row is closed when it holds anything.
[[nodiscard]] BRIVANE_APP_EXPORT std::vector<FormRow> formElementRows(const std::vector<int> &columns);

} // namespace brivane
