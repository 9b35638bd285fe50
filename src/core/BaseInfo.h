#pragma once
// Base of the event models that start from server data (notices, the one-clear streak).
// `initalized` turns true once a model has taken in its first data; the lobby waits on it
// before it shows the model's button.
//
// A model is held once, in the global state: it moves but does not copy, since a copy would
// share the observable fields and not the plain ones.
#include "engine/ReactiveProperty.h"

class BaseInfo {
public:
    BaseInfo() = default;
    virtual ~BaseInfo();
    BaseInfo(const BaseInfo&) = delete;
    BaseInfo& operator=(const BaseInfo&) = delete;
    BaseInfo(BaseInfo&&) = default;
    BaseInfo& operator=(BaseInfo&&) = default;

    engine::ReactiveProperty<bool> initalized{false};
};
