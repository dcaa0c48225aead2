// How a later launch hands its folder to the running instance and learns whether it was served.
// GApplication's own hand-over sends the folder and forgets it: a launch that arrives while the
// running window is closing would be lost. Here the running instance answers each launch, and a
// launch it cannot serve waits until that instance has ended and then starts a window itself.
#pragma once

#include <gio/gio.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace tessarel::host::gtk {

// Answers one launch: called with true once it is served, false when it cannot be.
using LaunchAnswer = std::function<void(bool served)>;
// Called on the main loop with the folder of a later launch (none: come to the front).
using LaunchHandler = std::function<void(std::optional<std::string> folder, LaunchAnswer answer)>;

// Makes the instance with `application_id` answer later launches through `handler`. Done before
// the application registers on the bus, so that the answer is there from the moment the instance
// owns its name. Returns the registration id (0 when there is no bus).
guint serve_launches(GDBusConnection* bus, const std::string& application_id,
                     LaunchHandler* handler);

enum class HandOver { served, not_served };

// Hands `folder` to the instance that owns `application_id` and waits for its answer. A running
// instance that has ended or is ending answers not_served (or not at all, which counts the same).
HandOver hand_over(GDBusConnection* bus, const std::string& application_id,
                   const std::optional<std::string>& folder);

// Waits until no process owns `application_id` any more; false when `limit` passed first.
bool wait_until_ended(GDBusConnection* bus, const std::string& application_id,
                      std::chrono::milliseconds limit);

}  // namespace tessarel::host::gtk
