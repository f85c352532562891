#pragma once

#include <cstdint>
#include <string>

namespace tess {

// How a client reaches the room service. Empty texts and a zero port mean the defaults.
struct NetSettings {
    std::string server_host;        // "": 127.0.0.1
    std::uint16_t server_port = 0;  // 0: kDefaultServerPort
    std::string app_version;        // "": this build's version; rooms only mix equal versions
    std::string region;             // "": the server's default region
    std::string nickname;           // "": the nickname set before
    int serialization_rate = 10;    // stream updates per second
    int send_rate = 30;             // packet flushes per second
    double connect_timeout_seconds = 10.0;
    // Hold incoming messages from a networked scene load until the game
    // reports the load done, so nothing lands in the scene being replaced.
    bool pause_queue_during_scene_load = true;
    // A late joiner gets OnLoadScene for the scene the master loaded last.
    bool automatically_sync_scene = false;
};

}  // namespace tess
