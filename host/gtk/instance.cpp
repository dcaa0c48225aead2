#include "gtk/instance.hpp"

#include <glib.h>

#include "config.hpp"

namespace tessarel::host::gtk {

InstancePlan plan_instance(const Options& options) {
    InstancePlan plan{std::string(config::identifier)};
    if (options.data_dir) {
        // Elements of an application id may not begin with a digit: "d" and 16 hex digits.
        g_autofree gchar* digest =
            g_compute_checksum_for_string(G_CHECKSUM_SHA256, options.data_dir->c_str(), -1);
        plan.application_id += ".d" + std::string(digest, 16);
    }
    plan.unique = options.data_dir.has_value() || !options.automation;
    plan.refuses_running_instance = options.automation;
    return plan;
}

}  // namespace tessarel::host::gtk
