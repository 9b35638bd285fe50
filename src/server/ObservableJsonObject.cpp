/*
 * Splits a reply stream by one shared test: HasSuccess in one filter and its negation in the
 * other, so a reply passes exactly one of them.
 */
#include "server/ObservableJsonObject.h"

#include "server/JSONObjectExtend.h"

engine::Observable<engine::Json> ObservableJsonObject::WhereSuccess(const engine::Observable<engine::Json>& replies) {
    return replies.Where([](const engine::Json& reply) { return JSONObjectExtend::HasSuccess(reply); });
}

engine::Observable<engine::Json> ObservableJsonObject::WhereFailed(const engine::Observable<engine::Json>& replies) {
    return replies.Where([](const engine::Json& reply) { return !JSONObjectExtend::HasSuccess(reply); });
}
