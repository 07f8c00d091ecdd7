/*
 * Serves one recording to a browser over HTTP: page files from memory, and JSON or SVG made by the
 * recording_view. The constructor sets the headers, the request check and the routes, then binds
 * the port, so url() is complete before run() starts answering. A request passes allowed() first
 * and then goes to the first route that matches; for the API routes answering() turns exceptions
 * into statuses. run() holds its thread until another one calls stop(). The routes keep a
 * reference to the view, which must outlive the server.
 */
#include "edftool/view_server.h"

#include <httplib.h>

#include <cstdlib>
#include <random>
#include <stdexcept>

#include "edftool/recording_view.h"
#include "edftool/tool_error.h"
#include "edftool/view_page.h"

namespace {

// Every answer: nothing cached, nothing framed, nothing loaded from elsewhere, and the token
// never sent on in a Referer.
httplib::Headers guarded_headers()
{
    // Under this policy the browser refuses inline scripts and inline style sheets, so the page
    // has to keep both in files of its own. Images may also come from data: and blob: URLs.
    return {
        {"Cache-Control", "no-store"},
        {"X-Content-Type-Options", "nosniff"},
        {"X-Frame-Options", "DENY"},
        {"Referrer-Policy", "no-referrer"},
        {"Content-Security-Policy", "default-src 'self'; img-src 'self' data: blob:; style-src 'self'; base-uri 'none'; "
                                    "form-action 'none'; frame-ancestors 'none'"},
    };
}

// Compares in time independent of where the texts differ.
bool same_text(const std::string& a, const std::string& b)
{
    // The early return does not depend on the token's digits: allowed() cuts the path to the
    // prefix's length before it calls.
    if (a.size() != b.size()) return false;
    unsigned char differ = 0;
    for (size_t i = 0; i < a.size(); ++i) differ |= static_cast<unsigned char>(a[i] ^ b[i]);
    return differ == 0;
}

// A missing parameter gives the fallback, but one that is present and empty is refused, and so is
// a number with text after it, such as "12s".
double number_param(const httplib::Request& request, const char* name, double fallback)
{
    if (!request.has_param(name)) return fallback;
    const std::string text = request.get_param_value(name);
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (text.empty() || end != text.c_str() + text.size()) throw usage_error(std::string("'") + name + "' must be a number");
    return value;
}

int whole_param(const httplib::Request& request, const char* name, int fallback)
{
    const double value = number_param(request, name, fallback);
    // Checked before the cast, because converting a double outside int's range is undefined; the
    // negated form refuses NaN as well. A fraction is dropped: 10.7 becomes 10.
    if (!(value >= -1e9 && value <= 1e9)) throw usage_error(std::string("'") + name + "' is out of range");
    return static_cast<int>(value);
}

void send_json(httplib::Response& response, const nlohmann::json& body)
{
    // By default dump() throws on bytes that are not valid UTF-8; the replace handler writes
    // U+FFFD for them, so an odd label does not cost the whole answer.
    response.set_content(body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), "application/json");
}

// A question's answer, or its failure as a status and a line of text.
template <typename Answer>
httplib::Server::Handler answering(Answer answer)
{
    // The handler holds its own copy of answer, since it is called long after route() has
    // returned.
    return [answer](const httplib::Request& request, httplib::Response& response) {
        try {
            answer(request, response);
        } catch (const usage_error& e) {
            // usage_error has to be caught before std::exception, from which it also derives; the
            // other way round a bad parameter would be reported as 500.
            response.status = 400;
            response.set_content(e.what(), "text/plain");
        } catch (const std::exception& e) {
            response.status = 500;
            response.set_content(e.what(), "text/plain");
        }
    };
}

}  // namespace

std::string random_token()
{
    std::random_device source;
    std::string token;
    static const char digits[] = "0123456789abcdef";
    // Each digit carries four bits, so the 32 digits make 128.
    for (int i = 0; i < 32; ++i) token += digits[source() % 16];
    return token;
}

view_server::view_server(recording_view& view, const std::string& address, int port)
    : server_(std::make_unique<httplib::Server>()), address_(address), token_(random_token())
{
    server_->set_default_headers(guarded_headers());
    // Runs before any route is looked up, so page files and API answers are guarded alike. It
    // reads port_ when a request comes, which is why it can be set before the port is known. It
    // captures this, so the object must stay in place.
    server_->set_pre_routing_handler([this](const httplib::Request& request, httplib::Response& response) {
        if (allowed(request.get_header_value("Host"), request.path)) return httplib::Server::HandlerResponse::Unhandled;
        response.status = 403;
        response.set_content("forbidden: this address needs the token edftool view printed, and its own host name\n", "text/plain");
        return httplib::Server::HandlerResponse::Handled;
    });
    route(view);
    // With port 0 the system's choice goes into port_, which url() and allowed() both build on; a
    // port given by the caller is stored on the next line.
    bool bound = port == 0 ? (port_ = server_->bind_to_any_port(address)) > 0 : server_->bind_to_port(address, port);
    if (port != 0) port_ = port;
    if (!bound) throw tool_error("cannot listen on " + address + (port != 0 ? " port " + std::to_string(port) : "") +
                                 " (in use, or not an address of this machine?)");
}

// Defined here because the header only declares httplib::Server, and the unique_ptr needs the full
// type to delete it.
view_server::~view_server() = default;

std::string view_server::url() const
{
    return "http://" + host_name() + ":" + std::to_string(port_) + "/" + token_ + "/";
}

// The address as a URL's host names it: an IPv6 address in brackets.
std::string view_server::host_name() const
{
    return address_.find(':') != std::string::npos ? "[" + address_ + "]" : address_;
}

// The socket was bound in the constructor; this only starts the accept loop.
bool view_server::run() { return server_->listen_after_bind(); }

bool view_server::running() const { return server_->is_running(); }

void view_server::stop() { server_->stop(); }

bool view_server::allowed(const std::string& host, const std::string& path) const
{
    const std::string port = ":" + std::to_string(port_);
    const bool our_host = host == host_name() + port || (address_ == "127.0.0.1" && host == "localhost" + port);
    const std::string prefix = "/" + token_ + "/";
    // The size is tested first so that a shorter path is refused without a comparison. The prefix
    // ends in a slash, so the token alone, without one after it, is refused too.
    return our_host && path.size() >= prefix.size() && same_text(path.substr(0, prefix.size()), prefix);
}

void view_server::route(recording_view& view)
{
    // Routes are regular expressions; the token is hex digits only and needs no escaping in them.
    const std::string base = "/" + token_;
    server_->Get(base + "/api/recording", answering([&view](const httplib::Request&, httplib::Response& response) {
        send_json(response, view.description());
    }));
    server_->Get(base + "/api/annotations", answering([&view](const httplib::Request& request, httplib::Response& response) {
        annotation_query query;
        // An absent q reads as an empty text, and spread counts as set only when it is exactly
        // "1".
        query.text = request.get_param_value("q");
        query.from = number_param(request, "from", 0);
        query.to = number_param(request, "to", 0);
        query.offset = whole_param(request, "offset", 0);
        query.limit = whole_param(request, "limit", 200);
        query.spread = request.get_param_value("spread") == "1";
        send_json(response, view.annotations(query));
    }));
    server_->Get(base + "/api/view", answering([&view](const httplib::Request& request, httplib::Response& response) {
        send_json(response, view.view(number_param(request, "from", 0), number_param(request, "to", 0),
                                      whole_param(request, "width", 0)));
    }));
    server_->Get(base + "/api/svg", answering([&view](const httplib::Request& request, httplib::Response& response) {
        response.set_content(view.svg(number_param(request, "from", 0), number_param(request, "to", 0),
                                      whole_param(request, "width", 1400)),
                             "image/svg+xml");
        // Makes the browser save the picture as view.svg instead of showing it.
        response.set_header("Content-Disposition", "attachment; filename=\"view.svg\"");
    }));
    // Has to be registered last: routes are tried in the order they were added, and this pattern
    // matches the API paths as well.
    server_->Get(base + "/(.*)", [](const httplib::Request& request, httplib::Response& response) {
        std::string name = request.matches[1];
        // The name is only compared with the built-in assets and never used as a path on disk. An
        // empty one, from the address url() gives, means the index page.
        const page_asset* asset = find_page_asset(name.empty() ? "index.html" : name);
        if (asset == nullptr) {
            response.status = 404;
            response.set_content("not found\n", "text/plain");
            return;
        }
        response.set_content(asset->bytes, asset->size, asset->type);
    });
}
