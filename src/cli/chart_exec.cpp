// corvela chart in the tool's own program. Painting needs Qt Gui, whose
// libraries (and the D-Bus ones they bring) would cost every other command
// most of its start-up, so this program has none: it hands the call to
// corvela-chart beside it, which holds the painting (cmd_chart.cpp) and
// prints, writes and exits as the command would here.
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/Cli.h"
#include "base/Conversions.h"
#include "base/ErrorTexts.h"
#include "export/ExportFiles.h"

#ifdef __APPLE__
#include <mach-o/dyld.h>
#endif

namespace {

// This program's file with every link resolved, so that a link to the tool
// (say in /usr/local/bin) still finds the helper where the tool lies.
std::string ProgramPath() {
#ifdef __APPLE__
    uint32_t size = 0;
    _NSGetExecutablePath(nullptr, &size);
    std::string path(size, '\0');
    if (_NSGetExecutablePath(path.data(), &size) != 0) return {};
    path.resize(std::strlen(path.c_str()));
#else
    const std::string path = "/proc/self/exe";
#endif
    const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
    return resolved ? std::string(resolved.get()) : std::string();
}

// The call again, as the parser read it: values joined to their option, so that
// one starting with "-" (such as "--out -") stays a value.
std::vector<std::string> ChartCall(const Args& args) {
    const TCliCommand& chart = ChartCommand();
    std::vector<std::string> call{chart.name};
    for (const TCliOption& o : chart.options) {
        if (o.value.empty()) {
            if (args.has(o.name)) call.push_back("--" + o.name);
        } else if (const std::optional<std::string> v = args.value(o.name)) {
            call.push_back("--" + o.name + "=" + *v);
        }
    }
    bool dashed = false;
    for (size_t i = 0; i < chart.arguments.size(); ++i) dashed = dashed || args.arg(i).rfind('-', 0) == 0;
    if (dashed) call.push_back("--");
    for (size_t i = 0; i < chart.arguments.size(); ++i) call.push_back(args.arg(i));
    return call;
}

}  // namespace

// corvela-chart takes the offset at its own start-up, a moment after this program.
int CmdChart(const Args& args, std::ostream& out, std::ostream& err, const TDateSettings&) {
    const std::string program = ProgramPath();
    if (program.empty()) throw std::runtime_error("Der Pfad des Programms ist unbekannt: " + ErrnoText(errno));
    const std::string helper = program.substr(0, program.rfind('/') + 1) + "corvela-chart";
    std::vector<std::string> call = ChartCall(args);
    call.insert(call.begin(), helper);
    std::vector<char*> argv;
    for (std::string& a : call) argv.push_back(a.data());
    argv.push_back(nullptr);
    out.flush();
    err.flush();
    ::execv(helper.c_str(), argv.data());
    throw std::runtime_error(OneLineText(helper) + " kann nicht gestartet werden: " + ErrnoText(errno));
}
