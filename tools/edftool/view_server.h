// The web server of `edftool view`: the viewer's page and the answers of one recording_view,
// to requests that carry the random token in their path and name the address it listens on as
// their host (a page elsewhere that renames its own host to this address, DNS rebinding, is
// refused). It serves nothing else and writes nothing.
#pragma once

#include <memory>
#include <string>

class recording_view;
namespace httplib {
class Server;
}

class view_server {
public:
    // Listens on `address`, port `port` (0: one the system chooses); a port that cannot be had
    // throws a tool_error.
    view_server(recording_view& view, const std::string& address, int port);
    ~view_server();
    view_server(const view_server&) = delete;
    view_server& operator=(const view_server&) = delete;

    // The page's address, token included.
    std::string url() const;
    // Answers requests until stop(); false when it could not.
    bool run();
    // True once run() answers requests; stop() before then stops nothing.
    bool running() const;
    void stop();

private:
    void route(recording_view& view);
    bool allowed(const std::string& host, const std::string& path) const;
    std::string host_name() const;

    std::unique_ptr<httplib::Server> server_;
    std::string address_;
    int port_ = 0;
    std::string token_;
};

// 32 hex digits from the system's random source.
std::string random_token();
