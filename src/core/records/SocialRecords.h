#pragma once
// Records of the social network's replies: the permission list, the friend lists and the
// request dialog's result. Read by field name; unknown keys are ignored.
#include <string>
#include <vector>

#include "engine/Json.h"

struct FBPermissionStatusPair {
    std::string permission;
    std::string status;   // "granted"; anything else is not granted
    DORVANE_RECORD(FBPermissionStatusPair, permission, status)
};

struct FBPermission {
    std::vector<FBPermissionStatusPair> data;   // in reply order
    DORVANE_RECORD(FBPermission, data)
};

struct FB_Friends_Pictrue_Data {
    bool is_silhouette = false;   // the network's placeholder picture; not read
    std::string url;              // the 50x50 picture
    DORVANE_RECORD(FB_Friends_Pictrue_Data, is_silhouette, url)
};

struct FB_Friends_Picture {
    FB_Friends_Pictrue_Data data;
    DORVANE_RECORD(FB_Friends_Picture, data)
};

struct FB_Friends_Data {
    std::string name;
    std::string id;   // the recipient of a request and the row photo's file name (when safe)
    std::string first_name;
    FB_Friends_Picture picture;
    DORVANE_RECORD(FB_Friends_Data, name, id, first_name, picture)
};

struct FB_Friends {
    std::vector<FB_Friends_Data> data;   // in reply order; the first page only
    DORVANE_RECORD(FB_Friends, data)
};

// The request dialog's result; nothing in the game reads it.
struct FB_Request {
    std::string request;
    std::vector<std::string> to;
    DORVANE_RECORD(FB_Request, request, to)
};
