#pragma once
// The team messenger's incoming-webhook message: a title line, the colour of its side bar and
// its sections. Written by field name in this order.
#include <string>
#include <utility>
#include <vector>

#include "engine/Json.h"

struct JandiConnectInfo {
    std::string title;
    engine::Json description; // a text in every use

    JandiConnectInfo() = default;
    JandiConnectInfo(std::string title_, engine::Json description_)
        : title(std::move(title_)), description(std::move(description_)) {}

    DORVANE_RECORD(JandiConnectInfo, title, description)
};

struct JandiAppEvent {
    std::string body;
    std::string connectColor; // "#" and six hex digits
    std::vector<JandiConnectInfo> connectInfo;

    DORVANE_RECORD(JandiAppEvent, body, connectColor, connectInfo)
};
