// brivane-server: reads the settings, opens the database, serves HTTPS.
#include "app.hpp"
#include "security/crypto.hpp"
#include "security/presented_chain.hpp"
#include "http/http_server.hpp"
#include "log.hpp"
#include "settings.hpp"

#include <csignal>
#include <cstdio>
#include <exception>
#include <iostream>

int main(int argc, char** argv)
{
  std::signal(SIGPIPE, SIG_IGN);
  const auto parsed = brivane::parseCommandLine(std::vector<std::string>(argv, argv + argc));
  if (parsed.showHelp) {
    std::cout << brivane::helpText();
    return 0;
  }
  if (parsed.showVersion) {
    std::cout << "brivane-server 1.0.0\n";
    return 0;
  }
  if (!parsed.error.empty()) {
    std::cerr << "brivane-server: " << parsed.error << "\n";
    return 2;
  }
  try {
    brivane::log::setLevel(parsed.settings.logLevel);
    if (parsed.printFingerprint) {
      // Before any database is opened: an operator compares this with what a
      // client shows, also while the database is down or not yet set up.
      const brivane::TlsFiles files = brivane::presentedChain(parsed.settings);
      std::cout << brivane::fingerprintLine(brivane::chainAuthority(files.certificateChain)) << "\n";
      return 0;
    }
    brivane::crypto::init();
    brivane::App app(parsed.settings);
    brivane::HttpServer server(app, parsed.settings);
    server.bind();
    // The one line on stdout: scripts and tests read the actual address here.
    std::printf("brivane-server listening on %s/api\n", server.address().c_str());
    std::fflush(stdout);
    server.run(true);
    return 0;
  } catch (const std::exception& e) {
    brivane::log::error("main", brivane::loggableDbError(e));
    return 1;
  }
}
