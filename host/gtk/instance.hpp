// Which running instance a launch belongs to. Launches that share a data folder are one
// instance: a second launch hands its folder to the first and exits, so that two windows never
// write one data folder. Each --data-dir is an instance of its own, so separate data folders
// (test sessions, trials) never meet.
#pragma once

#include <string>

#include "gtk/options.hpp"

namespace tessarel::host::gtk {

struct InstancePlan {
    std::string application_id;
    // Runs on its own without looking for another instance (automation with a throw-away data
    // folder, which nothing else can share).
    bool unique = true;
    // When another instance owns the data folder, refuse to start instead of handing over: a
    // WebDriver session must get the window it started.
    bool refuses_running_instance = false;
};

// The user's own data folder: the application identifier itself. --data-dir=DIR: the identifier
// with a suffix derived from DIR.
InstancePlan plan_instance(const Options& options);

}  // namespace tessarel::host::gtk
