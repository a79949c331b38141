/*
 * Speaks the target side of XDND as a small state machine fed by handle. An enter message names
 * the source and its types, each position message is answered with a status, and a drop starts a
 * selection request whose answer arrives later as a separate event; only then is the file handed
 * to the frame and the source told the outcome. The fields from source to dropPoint describe the
 * one drag in progress, and forget resets all but the point. install must run before sources can
 * find the window, and uninstall undoes it while the connection is still open.
 */
#include "platform/gui/linux/XdndTarget.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/gui/CFrame.h"
#include "platform/gui/linux/UriList.h"

namespace gui {
namespace {

// Kept as a 32-bit constant because install passes its address as the data of a 32-bit property.
constexpr uint32_t kVersion = 5;
// A uri-list longer than this is refused rather than read in part.
constexpr uint32_t kMaxDataWords = 16384;

// XCB allocates replies with malloc, so they are released with free. The deleter is a function
// pointer and must be passed to each Reply.
template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// Waits for the server's answer. The 0 asks for the atom to be created if nobody has used the name
// yet; a failed request gives XCB_NONE.
xcb_atom_t intern(xcb_connection_t* c, const char* name) {
    Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr),
        &std::free);
    return reply ? reply->atom : XCB_NONE;
}

// One byte is held back in the zeroed buffer, so even a truncated name ends in NUL. On failure the
// empty result leaves only "localhost" and an empty host as local.
std::string hostName() {
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0) return {};
    return name;
}

}  // namespace

XdndTarget::XdndTarget(xcb_connection_t* connection, xcb_window_t window, xcb_window_t root, CFrame& frame)
    : connection(connection), window(window), root(root), frame(frame) {
    // The order must be that of the fields in Atoms. They all have the same type, so a swap would
    // compile and mix up the messages.
    atoms = {intern(connection, "XdndAware"),    intern(connection, "XdndProxy"),
             intern(connection, "XdndEnter"),    intern(connection, "XdndPosition"),
             intern(connection, "XdndStatus"),   intern(connection, "XdndLeave"),
             intern(connection, "XdndDrop"),     intern(connection, "XdndFinished"),
             intern(connection, "XdndSelection"), intern(connection, "XdndTypeList"),
             intern(connection, "XdndActionCopy"), intern(connection, "text/uri-list"),
             intern(connection, "XdndDroppedData")};
}

void XdndTarget::install() {
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, atoms.aware, XCB_ATOM_ATOM, 32, 1, &kVersion);
    // The window also names itself as proxy: sources use this to tell a live proxy from a property
    // left behind by a dead one.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, atoms.proxy, XCB_ATOM_WINDOW, 32, 1, &window);
    xcb_window_t current = window;
    // For a window inside a panel inside a top-level window, this marks the panel, then the
    // top-level window, and stops because the next parent is the root. The bound of 64 ends the
    // climb in any case.
    for (int depth = 0; depth < 64; ++depth) {
        Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(connection, xcb_query_tree(connection, current), nullptr),
                                           &std::free);
        if (!tree || tree->parent == root || tree->parent == XCB_NONE) break;
        current = tree->parent;
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, current, atoms.proxy, XCB_ATOM_WINDOW, 32, 1, &window);
        // Remembered so that uninstall can clean up without asking for the tree again, which may
        // have changed by then.
        proxied.push_back(current);
    }
}

void XdndTarget::uninstall() {
    // Errors for ancestors the host already destroyed arrive as events and are dropped.
    for (xcb_window_t ancestor : proxied) xcb_delete_property(connection, ancestor, atoms.proxy);
    proxied.clear();
    xcb_delete_property(connection, window, atoms.aware);
    xcb_delete_property(connection, window, atoms.proxy);
}

bool XdndTarget::handle(const xcb_generic_event_t* event) {
    // These messages are sent by other clients and so carry the top bit: a client message arrives
    // as 161 and becomes 33 only after masking.
    const uint8_t type = event->response_type & 0x7f;
    if (type == XCB_SELECTION_NOTIFY) {
        const auto& notify = *reinterpret_cast<const xcb_selection_notify_event_t*>(event);
        if (notify.requestor != window || notify.selection != atoms.selection) return false;
        onSelection(notify);
        return true;
    }
    if (type != XCB_CLIENT_MESSAGE) return false;
    const auto& message = *reinterpret_cast<const xcb_client_message_event_t*>(event);
    // The handlers read data32, which is meaningful only for format 32.
    if (message.format != 32) return false;
    if (message.type == atoms.enter) {
        onEnter(message);
    } else if (message.type == atoms.position) {
        onPosition(message);
    } else if (message.type == atoms.leave) {
        // A late leave from an earlier source must not end the current drag.
        if (message.data.data32[0] == source) forget();
    } else if (message.type == atoms.drop) {
        onDrop(message);
    } else {
        return false;
    }
    return true;
}

void XdndTarget::forget() {
    // dropPoint may keep its old value: accepted becomes true only after onPosition has stored a
    // new one.
    source = XCB_NONE;
    addressed = XCB_NONE;
    uriListOffered = accepted = awaitingData = false;
}

void XdndTarget::onEnter(const xcb_client_message_event_t& message) {
    // A new enter replaces whatever drag was unfinished, so no offer or pending request carries
    // over from it.
    forget();
    source = message.data.data32[0];
    addressed = message.window;
    const uint32_t flags = message.data.data32[1];
    // The top byte is the source's protocol version. An early return leaves uriListOffered false,
    // so the positions that follow are answered with a refusal.
    if ((flags >> 24) < 3) return;  // too old a protocol to speak
    // The low bit says there are more than three types, kept in a property on the source window;
    // otherwise they sit in the last three words, with unused ones zero. Flags of 0x05000001 mean
    // version 5 with a list.
    if (flags & 1) {
        Reply<xcb_get_property_reply_t> list(
            xcb_get_property_reply(connection,
                                   xcb_get_property(connection, 0, source, atoms.typeList, XCB_ATOM_ATOM, 0, 256),
                                   nullptr),
            &std::free);
        if (list && list->format == 32) {
            const auto* types = static_cast<const xcb_atom_t*>(xcb_get_property_value(list.get()));
            // The length is in bytes and an atom takes 4, so 12 bytes are three types.
            const int count = xcb_get_property_value_length(list.get()) / 4;
            for (int i = 0; i < count; ++i) uriListOffered |= types[i] == atoms.uriList;
        }
    } else {
        for (int i = 2; i < 5; ++i) uriListOffered |= message.data.data32[i] == atoms.uriList;
    }
}

void XdndTarget::send(xcb_atom_t type, uint32_t l1, uint32_t l2, uint32_t l3, uint32_t l4) {
    xcb_client_message_event_t reply{};
    reply.response_type = XCB_CLIENT_MESSAGE;
    reply.format = 32;
    reply.window = source;
    reply.type = type;
    // With a proxy, the source expects to hear from the window it addressed.
    reply.data.data32[0] = addressed;
    reply.data.data32[1] = l1;
    reply.data.data32[2] = l2;
    reply.data.data32[3] = l3;
    reply.data.data32[4] = l4;
    // With an empty event mask the server delivers the event to the client that created the source
    // window.
    xcb_send_event(connection, 0, source, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&reply));
    xcb_flush(connection);
}

void XdndTarget::onPosition(const xcb_client_message_event_t& message) {
    if (message.data.data32[0] != source || source == XCB_NONE) return;
    const uint32_t packed = message.data.data32[2];
    // The pointer position is packed as x in the high half and y in the low half, relative to the
    // root: 0x00C80064 is x 200, y 100. The frame needs window coordinates, hence the translation
    // by the server.
    const auto rootX = static_cast<int16_t>(packed >> 16);
    const auto rootY = static_cast<int16_t>(packed & 0xffff);
    Reply<xcb_translate_coordinates_reply_t> local(
        xcb_translate_coordinates_reply(connection, xcb_translate_coordinates(connection, root, window, rootX, rootY),
                                        nullptr),
        &std::free);
    // Decided afresh on each move, since the frame may take drops in one place and not in another.
    // A failed translation counts as a refusal.
    accepted = false;
    if (local) {
        dropPoint = {local->dst_x, local->dst_y};
        accepted = uriListOffered && frame.acceptsDropAt(dropPoint);
    }
    // An empty rectangle: the source keeps sending every move.
    send(atoms.status, accepted ? 1u : 0u, 0, 0, accepted ? atoms.actionCopy : XCB_NONE);
}

void XdndTarget::onDrop(const xcb_client_message_event_t& message) {
    if (message.data.data32[0] != source || source == XCB_NONE) return;
    // A refused drop is still answered, so the source does not wait for a finish message.
    if (!accepted) {
        finish(false);
        return;
    }
    // The data comes as a later event, so source and addressed must survive until onSelection has
    // replied. The drop's own timestamp goes with the request so that the owner can match it to
    // this drag.
    awaitingData = true;
    xcb_convert_selection(connection, window, atoms.selection, atoms.uriList, atoms.data, message.data.data32[2]);
    xcb_flush(connection);
}

void XdndTarget::onSelection(const xcb_selection_notify_event_t& notify) {
    // Ignores an answer that was not asked for, or one whose drag has been forgotten in the
    // meantime.
    if (!awaitingData) return;
    awaitingData = false;
    if (notify.property == XCB_NONE) {
        finish(false);
        return;
    }
    // The 1 asks the server to delete the property once it has been read to the end. The length
    // limit is in 4-byte words, so at most 65536 bytes are fetched.
    Reply<xcb_get_property_reply_t> data(
        xcb_get_property_reply(connection,
                               xcb_get_property(connection, 1, window, notify.property, XCB_GET_PROPERTY_TYPE_ANY, 0,
                                                kMaxDataWords),
                               nullptr),
        &std::free);
    bool loaded = false;
    // Text has format 8. Bytes left over mean the list exceeded the limit, and a cut list could
    // end in the middle of a path.
    if (data && data->format == 8 && data->bytes_after == 0) {
        const std::string_view text(static_cast<const char*>(xcb_get_property_value(data.get())),
                                    static_cast<std::size_t>(xcb_get_property_value_length(data.get())));
        const auto path = firstFilePath(text, hostName());
        if (path && isReadableFile(*path)) loaded = frame.drop({DropItems::kFilePaths, {*path}}, dropPoint);
    }
    // Sent after frame.drop has returned, so the source learns whether the file was really taken.
    finish(loaded);
}

void XdndTarget::finish(bool success) {
    // Must come before forget, which clears the two window ids that send relies on.
    send(atoms.finished, success ? 1u : 0u, success ? atoms.actionCopy : XCB_NONE, 0, 0);
    forget();
}

}  // namespace gui
