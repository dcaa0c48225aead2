// Process entry: `tessarel invoke ...` runs one host command without a window; anything else
// starts the application.
#include <string_view>

#include "app.hpp"
#include "cli/invoke.hpp"

int main(int argc, char** argv) {
    if (argc >= 2 && std::string_view(argv[1]) == "invoke") {
        return tessarel::host::run_invoke(argc - 2, argv + 2);
    }
    return tessarel::host::run_application(argc, argv);
}
