/*
 * Numbers objects from 1 upwards and creates the token each Ref watches.
 */
#include "engine/Object.h"

namespace engine {

namespace {
int nextInstanceId = 1;
} // namespace

Object::Object(std::string name) : name_(std::move(name)), id_(nextInstanceId++), life_(std::make_shared<const int>(0)) {}

Object::~Object() = default;

} // namespace engine
