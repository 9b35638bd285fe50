#pragma once
// Small operations on command and reply trees that the builders and readers share.
#include <string_view>

#include "engine/Json.h"

class JSONObjectExtend {
public:
    // False when any item of the reply has "success" false. Items without "success" do not
    // count, so an empty array is a success. A reply that is not an array is its own item.
    static bool HasSuccess(const engine::Json& reply);
    // True only for an object item whose "success" is the boolean true; a missing item, a
    // text "true" or a number is no success, and nothing here throws on a stranger's reply.
    static bool IsSucceeded(const engine::Json* item);

    // Appends "hv_uid", "device" and "version" while the stored user id is a real one.
    static void SetHVUID(engine::Json* params);
    // Appends "cmd" and "id".
    static void SetCMD(engine::Json* command, std::string_view name, int id);
    // Appends "RewardGroupId": the stored country code.
    static void SetAWSChallengeGroupID(engine::Json* params);
};
