/*
 * Checks the pickups that world layouts offer against the item catalogue of the match scene. The
 * content tests read the shipped JSON directly: the scene names item templates, each template
 * gives the name and reserve that go into the catalogue, and built world blueprints are compared
 * with it. The other tests feed small inline layouts to the blueprint builder, to pin down when a
 * pickup point is refused and which item it ends up offering.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "match/world_gen/blueprint_builder.h"
#include "match/world_gen/world_layout_file.h"
#include "platform/content/content_library.h"

namespace tess {
namespace {

// A file that can't be opened fails the test but doesn't stop it. Exceptions are off in the parse,
// so malformed text comes back as a discarded value instead of throwing.
nlohmann::json ReadContent(const std::string& relative) {
    std::ifstream in(ContentLibrary::DefaultRoot() / relative);
    EXPECT_TRUE(in.good()) << relative;
    return nlohmann::json::parse(in, nullptr, false);
}

// The "Item" component of a template file.
nlohmann::json ItemOf(const std::string& resource) {
    const nlohmann::json file = ReadContent("templates/" + resource + ".json");
    for (const nlohmann::json& c : file["components"]) {
        if (c.value("type", "") == "Item") return c;
    }
    ADD_FAILURE() << resource << " has no Item";
    return {};
}

// The match's item catalogue: name → the reserve a gun draws on ("" for no reserve), for
// holdable items and for ammunition apart.
struct Catalogue {
    std::map<std::string, std::string> items;
    std::set<std::string> ammunition;
};

Catalogue MatchCatalogue() {
    Catalogue out;
    const nlohmann::json scene = ReadContent("scenes/Match.json");
    for (const nlohmann::json& object : scene["objects"]) {
        // The default lets objects without a name be passed over like any other that isn't the
        // library.
        if (object.value("name", "") != "ItemLib") continue;
        // The library has to be the first component of its object, as no type is checked here.
        const nlohmann::json& lib = object["components"][0];
        for (const std::string resource : lib["ItemResources"]) {
            // Entries are keyed by the template's TheName, not by its resource name, because
            // pickups are looked up by that name.
            const nlohmann::json item = ItemOf(resource);
            out.items[item.value("TheName", "")] = item.value("AmmoName", "");
        }
        for (const std::string resource : lib["AmmoResources"])
            out.ammunition.insert(ItemOf(resource).value("TheName", ""));
    }
    return out;
}

// Failures here are non-fatal, so a blueprint is returned even when reading or building failed.
WorldBlueprint Build(const std::string& world) {
    nlohmann::json layout;
    WorldBlueprint bp;
    std::string error;
    EXPECT_TRUE(
        ReadWorldLayout(ContentLibrary::DefaultRoot(), "worlds/" + world + ".json", layout, error))
        << error;
    EXPECT_TRUE(BuildBlueprint(layout, std::nullopt, bp, error)) << world << ": " << error;
    return bp;
}

// Players of the competitive modes start with empty hands: their worlds must offer guns
// and the ammunition those guns draw on.
TEST(ArenaPickups, CompetitiveWorldsOfferCatalogueGunsAndTheirAmmunition) {
    const Catalogue catalogue = MatchCatalogue();
    ASSERT_FALSE(catalogue.items.empty());
    ASSERT_FALSE(catalogue.ammunition.empty());
    for (const char* world : {"DeathMatchWorld", "SkyCity"}) {
        const WorldBlueprint bp = Build(world);
        std::set<std::string> guns;
        std::set<std::string> ammunition;
        for (const PickupPoint& p : bp.pickups) {
            const auto item = catalogue.items.find(p.offers);
            if (item != catalogue.items.end()) {
                // A holdable item with no reserve is accepted but not counted as a gun.
                if (!item->second.empty()) guns.insert(p.offers);
            } else {
                EXPECT_TRUE(catalogue.ammunition.count(p.offers))
                    << world << ": " << p.point.name << " offers \"" << p.offers
                    << "\", which is in no catalogue";
                ammunition.insert(p.offers);
            }
        }
        // The set holds distinct names: three points all offering the same gun count as one.
        EXPECT_GE(guns.size(), 3u) << world;
        // Runs only after every point has been gathered, so ammunition may be listed after its
        // gun. The lookup by name can't miss, since guns holds only names found in the catalogue.
        for (const std::string& gun : guns) {
            EXPECT_TRUE(ammunition.count(catalogue.items.at(gun)))
                << world << ": " << gun << " is offered without its " << catalogue.items.at(gun);
        }
    }
}

TEST(ArenaPickups, APickupPointWithoutAnItemIsRefused) {
    const char* layouts[] = {
        R"({"world": "TestWorld", "features": [{"kind": "ground", "size": [10, 10]},
             {"kind": "pickups", "points": [{"at": [0, 0]}]}]})",
        R"({"world": "TestWorld", "features": [{"kind": "ground", "size": [10, 10]},
             {"kind": "pickups", "ring": {"center": [0, 0], "radius": 2, "count": 3}}]})",
    };
    for (const char* layout : layouts) {
        WorldBlueprint bp;
        std::string error;
        EXPECT_FALSE(BuildBlueprint(nlohmann::json::parse(layout), std::nullopt, bp, error));
        // Matching the message makes sure the layout was refused for its missing item and not for
        // some other reason.
        EXPECT_NE(error.find("a pickup point needs"), std::string::npos) << error;
    }
}

TEST(ArenaPickups, PointsOfferTheFeaturesItemUnlessTheyNameTheirOwn) {
    const char* layout =
        R"({"world": "TestWorld", "features": [{"kind": "ground", "size": [20, 20]},
        {"kind": "spawns", "points": [{"at": [0, 0]}]},
        {"kind": "pickups", "item": "ARAmmo", "points": [{"at": [1, 1]}, {"at": [-1, 1], "item": "Ak47"}]},
        {"kind": "pickups", "item": "Handgun", "ring": {"center": [0, 0], "radius": 5, "count": 2}}]})";
    WorldBlueprint bp;
    std::string error;
    ASSERT_TRUE(BuildBlueprint(nlohmann::json::parse(layout), std::nullopt, bp, error)) << error;
    // Must stop the test on a mismatch, as the loop below indexes the four expected names by
    // pickup.
    ASSERT_EQ(bp.pickups.size(), 4u);
    // Pickups keep layout order: the first feature gives its own ARAmmo and then the point's Ak47,
    // and the ring of two gives Handgun twice.
    const char* offers[] = {"ARAmmo", "Ak47", "Handgun", "Handgun"};
    for (std::size_t i = 0; i < bp.pickups.size(); ++i) {
        EXPECT_EQ(bp.pickups[i].offers, offers[i]) << i;
        EXPECT_FLOAT_EQ(bp.pickups[i].point.position.y, 0.0f) << i;  // set onto the ground
    }
}

}  // namespace
}  // namespace tess
