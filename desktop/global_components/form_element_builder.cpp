/*
 * Packs elements into rows greedily and in order, tracking the columns used by the open row; no
 * element is moved back to fill an earlier gap.
 */
#include "global_components/form_element_builder.h"

namespace brivane {

std::vector<FormRow> formElementRows(const std::vector<int> &columns)
{
    std::vector<FormRow> rows;
    FormRow current;
    int filled = 0;
    auto closeRow = [&] {
        rows.push_back(std::move(current));
        current.clear();
        filled = 0;
    };

    for (std::size_t i = 0; i < columns.size(); ++i) {
        const int col = columns[i];
        const int index = static_cast<int>(i);
        // A full-width element does not start a new row first: columns 4, 12 give one row of
        // element, space, element.
        if (col >= 12) {
            current.push_back({index, col, false});
            closeRow();
            continue;
        }
        if (filled + col <= 12) {
            filled += col;
            current.push_back({index, col, false});
            current.push_back({-1, 0, true});
            if (filled == 12)
                closeRow();
        } else {
            // With columns 6, 4, 4 the first two use 10; the third would make 14, so it opens a
            // new row with 4 filled.
            closeRow();
            current.push_back({index, col, false});
            current.push_back({-1, 0, true});
            filled = col;
        }
        if (i + 1 == columns.size() && !current.empty())
            closeRow();
    }
    return rows;
}

} // namespace brivane
