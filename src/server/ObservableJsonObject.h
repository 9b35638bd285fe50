#pragma once
// Filters of reply streams by the replies' success flags.
#include "engine/Json.h"
#include "engine/Observable.h"

class ObservableJsonObject {
public:
    static engine::Observable<engine::Json> WhereSuccess(const engine::Observable<engine::Json>& replies);
    static engine::Observable<engine::Json> WhereFailed(const engine::Observable<engine::Json>& replies);
};
