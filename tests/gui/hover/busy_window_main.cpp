// A busy screen for the hover benchmark: a dense settings page in small interface type beside a terminal page,
// filling a 720 x 340 window. Usage: qv_busy_window X Y; prints "ready W H" once shown.
#include <string>

#include "tests/support/test_window.h"

namespace {

// Fills one fixed-size window with two kinds of small, dense text and keeps it on screen at the
// position given on the command line. The left half is a grid of 14 rows by 3 labels made from the
// first table, and the right half is a text widget filled line by line from the second. The
// interpreter is opened first, the widgets are added to it, and the window is then handed over to
// run.
const char* const kSettings[][3] = {
    {"General", "Appearance", "Keyboard shortcuts"}, {"Language", "English (US)", "Change"},
    {"Startup", "Open last session", "Edit"},         {"Updates", "Check automatically", "Details"},
    {"Downloads", "Ask where to save", "Browse"},    {"Privacy", "Block third party cookies", "Manage"},
    {"Network", "Use system proxy", "Configure"},     {"Fonts", "Sans 10 pt", "Select"},
    {"Backup", "Every day at noon", "Restore"},       {"Storage", "12 GB of 64 GB used", "Clean up"},
    {"Accounts", "Signed in as admin", "Sign out"},  {"Display", "Scale 100 percent", "Reset"},
    {"Sound", "Output speakers", "Test"},             {"Power", "Suspend after 20 minutes", "Change"},
};

const char* const kTerminal[] = {
    "user@host:~/project$ git status",
    "On branch main",
    "Your branch is up to date with origin/main.",
    "Changes not staged for commit:",
    "  modified:   src/window.cpp",
    "  modified:   src/render.cpp",
    "Untracked files:",
    "  notes/todo.txt",
    "user@host:~/project$ make -j4",
    "Compiling window.cpp",
    "Compiling render.cpp",
    "Linking executable viewer",
    "Build finished in 12 seconds",
    "user@host:~/project$ ls -l build",
    "total 4096 drwxr-xr-x viewer",
    "user@host:~/project$ _",
};

}  // namespace

int main(int argc, char** argv) {
  int status = 0;
  auto tk = qv::test::open_test_window(argc, argv, 2, "qv_busy_window X Y", "#F2F2F2", status);
  // A null interpreter ends the program with the code left in status, before argv[1] and argv[2]
  // are used below.
  if (!tk) return status;
  using qv::tk::Arg;
  tk->call({".", "configure", "-width", 720, "-height", 340});
  tk->call({"frame", ".ui", "-background", "#F2F2F2"});
  // The frame takes x 0 to 360 and the text widget starts at 360, so the halves meet without
  // overlapping in the 720 px width.
  tk->call({"place", ".ui", "-x", 0, "-y", 0, "-width", 360, "-height", 340});
  int row = 0;
  for (const auto& r : kSettings) {
    for (int c = 0; c < 3; ++c) {
      // Tk needs a unique path for each widget: row 3, column 1 becomes .ui.l3_1.
      const std::string path = ".ui.l" + std::to_string(row) + "_" + std::to_string(c);
      tk->call({"label", path, "-text", r[c], "-font", Arg{"DejaVu Sans", 8}, "-foreground",
                c == 2 ? "#1A5FB4" : "#202020", "-background", "#F2F2F2", "-anchor", "w", "-padx", 4, "-pady", 1});
      tk->call({"grid", path, "-row", row, "-column", c, "-sticky", "w"});
    }
    ++row;
  }
  tk->call({"text", ".term", "-font", Arg{"DejaVu Sans Mono", 9}, "-foreground", "#D8D8D8", "-background",
            "#1E1E1E", "-borderwidth", 0, "-highlightthickness", 0, "-padx", 6, "-pady", 4});
  // Inserting at the end keeps the table's order, and the added newline gives each entry its own
  // line.
  for (const char* line : kTerminal) tk->call({".term", "insert", "end", std::string(line) + "\n"});
  tk->call({"place", ".term", "-x", 360, "-y", 0, "-width", 360, "-height", 340});
  // The arguments go unchanged into a Tk geometry string: 0 and 440 give 720x340+0+440, which must
  // agree with the size configured above.
  return qv::test::run_test_window(*tk, std::string("720x340+") + argv[1] + "+" + argv[2]);
}
