// Real folders for the file service tests: a temporary project, tiny helpers to fill it, and a
// way to run a step as an unprivileged user so that permission bits apply even under root.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "project/project_tree.hpp"

namespace tessarel::project::testing {

// A fresh folder under the system's temporary folder, removed again with everything in it. It
// is open to every user (mode 0755), so an unprivileged child process can reach it.
class TempProject {
  public:
    TempProject();
    ~TempProject();
    TempProject(const TempProject&) = delete;
    TempProject& operator=(const TempProject&) = delete;

    const std::string& root() const { return root_; }
    // `relative` joined to the root.
    std::string path(std::string_view relative) const;

    void mkdirp(std::string_view relative) const;
    void write_file(std::string_view relative, std::string_view bytes) const;
    std::string read_file(std::string_view relative) const;
    void symlink(std::string_view target, std::string_view relative) const;

  private:
    std::string root_;
};

// Every node of the tree in answer order, one line each: the relative path, with "/" after a
// folder's, then " (reason)" for a folder that could not be listed and " (not listed)" for one
// the scan did not enter. Names come from the tree, so this also checks where the scan put each entry.
std::vector<std::string> outline(const ProjectTree& tree);

// Runs `step` as the user nobody in a child process when this process is root, or directly
// otherwise, and returns the text it answered.
std::string as_unprivileged_user(const std::function<std::string()>& step);

// A child process, running as the user nobody, that exchanges the folder `root`/d with the link
// `root`/swap as fast as it can until this object goes away: the race a path-following open
// loses. Needs root.
class LinkSwapper {
  public:
    explicit LinkSwapper(const std::string& root);
    ~LinkSwapper();
    LinkSwapper(const LinkSwapper&) = delete;
    LinkSwapper& operator=(const LinkSwapper&) = delete;

  private:
    int pid_;
};

}  // namespace tessarel::project::testing
