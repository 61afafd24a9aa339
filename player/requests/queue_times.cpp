/*
 * Sums play times in days: first over the titled player slots, then over open requests added to
 * the caller's running total.
 */
#include "player/requests/queue_times.h"

#include <algorithm>

#include "platform/errors.h"

namespace snv {

double QueuedLength(const SlotTable& table, int plyNow) {
    double len = 0;
    // A plyNow of 0 or less starts at slot 1; one past kSlots gives 0.
    for (int i = std::max(plyNow, 1); i <= SlotTable::kSlots; ++i)
        if (!table.Sl_Title[i].isEmpty()) len += table.Sl_Len[i];
    return len;
}

void AddRequestedLength(const std::vector<OpenRequest>& requests, double* ahead) {
    for (const OpenRequest& r : requests) {
        const auto sign = compare(r.sel, Value(0));
        if (!sign || *sign <= 0) continue;
        // Sel 3 adds three lengths, 49 adds 49, but 1002 adds one.
        const long long n = r.sel.toInt() >= kOnePlayFromSel ? 1 : r.sel.toInt();
        if (r.length.isNull() || r.length.kind() == Value::Kind::Text)
            Fail(QStringLiteral("an open request has no length: ") + r.length.toText());
        *ahead += r.length.toDouble() * static_cast<double>(n);
    }
}

}  // namespace snv
