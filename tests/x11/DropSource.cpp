/*
 * Plays the source side of an XDND drag over its own X connection, with one tiny window that
 * identifies the source and owns the selection. A drop picks the window to send to, takes the
 * selection, sends enter and position, waits for a status, then sends the drop and waits for the
 * finish. While waiting it alternates between the caller's idle, which lets the target work, and
 * reading the target's answers, because both sides share one thread. What arrives is collected in
 * a Result whose flags stay false for answers that did not come.
 */
#include "DropSource.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace xtest {

DropSource::DropSource() : xcb(xcb_connect(nullptr, nullptr)) {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(xcb)).data;
    root = screen->root;
    window = xcb_generate_id(xcb);
    // The window is input-only and is not mapped, so it covers nothing on screen. It exists to be
    // named in messages and to receive the replies.
    xcb_create_window(xcb, XCB_COPY_FROM_PARENT, window, root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_flush(xcb);
}

DropSource::~DropSource() {
    xcb_destroy_window(xcb, window);
    xcb_disconnect(xcb);
}

// Asks the server on each call and waits for the reply. The 0 for only_if_exists makes the server
// create a name it does not know yet. Events that arrive meanwhile stay queued for pump.
xcb_atom_t DropSource::atom(const char* name) {
    auto* reply = xcb_intern_atom_reply(xcb, xcb_intern_atom(xcb, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = reply ? reply->atom : XCB_NONE;
    std::free(reply);
    return a;
}

// Reads at most one 32-bit value of any type. A missing property, one shorter than four bytes and
// one holding zero all come back as XCB_NONE, so the same call serves for window ids and for
// testing XdndAware.
xcb_window_t DropSource::property(xcb_window_t w, xcb_atom_t name) {
    auto* reply = xcb_get_property_reply(xcb, xcb_get_property(xcb, 0, w, name, XCB_ATOM_ANY, 0, 1), nullptr);
    xcb_window_t value = XCB_NONE;
    if (reply && xcb_get_property_value_length(reply) == 4)
        std::memcpy(&value, xcb_get_property_value(reply), 4);
    std::free(reply);
    return value;
}

// destination is the window the event is delivered to, addressed the one named inside it. They
// differ when a proxy receives messages on behalf of the target. The source window goes first in
// the data, which is where the target learns whom to answer.
void DropSource::send(xcb_window_t destination, xcb_window_t addressed, xcb_atom_t type, uint32_t l1, uint32_t l2,
                      uint32_t l3, uint32_t l4) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = addressed;
    message.type = type;
    message.data.data32[0] = window;
    message.data.data32[1] = l1;
    message.data.data32[2] = l2;
    message.data.data32[3] = l3;
    message.data.data32[4] = l4;
    // With an empty event mask the server delivers to the client that created the destination
    // window.
    xcb_send_event(xcb, 0, destination, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
    xcb_flush(xcb);
}

// Takes all events queued at the moment and returns without waiting for more. The return value
// covers this call only, while result keeps what earlier calls found.
bool DropSource::pump(Result& result, xcb_window_t addressed, const std::string& data) {
    bool finished = false;
    while (xcb_generic_event_t* event = xcb_poll_for_event(xcb)) {
        // The top bit marks events sent by another client with SendEvent, as XDND answers are, so
        // it is masked off before comparing types.
        const uint8_t type = event->response_type & 0x7f;
        if (type == XCB_CLIENT_MESSAGE) {
            const auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
            if (message->type == atom("XdndStatus")) {
                result.statusSeen = true;
                // Bit 0 is the accept flag; the other bits carry unrelated hints.
                result.accepted = message->data.data32[1] & 1;
                result.statusFromAddressed = message->data.data32[0] == addressed;
            } else if (message->type == atom("XdndFinished")) {
                result.finished = finished = true;
                result.success = message->data.data32[1] & 1;
            }
        } else if (type == XCB_SELECTION_REQUEST) {
            const auto* request = reinterpret_cast<xcb_selection_request_event_t*>(event);
            result.dataRequested = true;
            // The data must be in the requestor's property before the notify goes out, because the
            // notify tells the requestor to read it.
            xcb_change_property(xcb, XCB_PROP_MODE_REPLACE, request->requestor, request->property, request->target, 8,
                                uint32_t(data.size()), data.data());
            xcb_selection_notify_event_t notify{};
            notify.response_type = XCB_SELECTION_NOTIFY;
            notify.time = request->time;
            notify.requestor = request->requestor;
            notify.selection = request->selection;
            notify.target = request->target;
            notify.property = request->property;
            xcb_send_event(xcb, 0, request->requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&notify));
            xcb_flush(xcb);
        }
        std::free(event);
    }
    return finished;
}

DropSource::Result DropSource::drop(xcb_window_t target, bool followProxy, int x, int y, const std::string& data,
                                    const std::function<void()>& idle) {
    Result result;
    xcb_window_t destination = target;
    if (followProxy) {
        const xcb_window_t proxy = property(target, atom("XdndProxy"));
        // A proxy counts only when it names itself.
        if (proxy != XCB_NONE && property(proxy, atom("XdndProxy")) == proxy) destination = proxy;
    }
    // A window without XdndAware takes no part in the protocol, so the result comes back with
    // every flag false.
    if (property(destination, atom("XdndAware")) == XCB_NONE) return result;
    // Ownership comes before the first message, so that a target asking for the data at any later
    // point reaches this window.
    xcb_set_selection_owner(xcb, window, atom("XdndSelection"), XCB_CURRENT_TIME);
    // The top byte carries protocol version 5. The clear low bit says there are at most three
    // types, so they are listed in the message itself.
    send(destination, target, atom("XdndEnter"), 5u << 24, atom("text/uri-list"), XCB_NONE, XCB_NONE);
    // The root position is packed with x in the high half and y in the low half: (250, 300)
    // becomes 0x00FA012C.
    send(destination, target, atom("XdndPosition"), 0, (uint32_t(x) << 16) | uint32_t(y), XCB_CURRENT_TIME,
         atom("XdndActionCopy"));
    // Gives up after three seconds without reporting it; the caller sees a time-out as a flag that
    // is still false.
    auto waitFor = [&](const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (!done() && std::chrono::steady_clock::now() < end) {
            idle();
            pump(result, target, data);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    };
    waitFor([&] { return result.statusSeen; });
    // Dropped even when refused: the target must still answer with XdndFinished.
    send(destination, target, atom("XdndDrop"), 0, XCB_CURRENT_TIME, 0, 0);
    waitFor([&] { return result.finished; });
    return result;
}

}  // namespace xtest
