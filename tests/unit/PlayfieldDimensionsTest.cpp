// The playfield file: the shipped one gives the playfield the scene builds without it, and any fault is
// refused with one line naming the file and the field.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "ScratchFolder.h"
#include "scene/PlayfieldDimensions.h"

using namespace Ostrel::Trivane;

namespace {

// The tests compare a playfield loaded from JSON with a default-constructed one, then load damaged
// copies of the shipped file. Colours are compared channel by channel with this helper and numbers
// with plain equality, so no rounding difference is tolerated. Each damaged copy goes into its own
// scratch folder, and the loader must return false, give the exact message and leave the caller's
// object alone.
bool Same(Ostrel::Engine::Color a, Ostrel::Engine::Color b) {
  return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

TEST(PlayfieldFile, TheShippedFileGivesTheBuiltInPlayfield) {
  PlayfieldDimensions read, built;
  // Spoils one field first, so the comparison fails if the loader reports success without filling
  // it in.
  read.floorSize = -1;
  std::string error;
  ASSERT_TRUE(LoadPlayfieldDimensions(TRIVANE_SOURCE_ASSETS, read, error)) << error;
  const std::vector<std::pair<float, float>> numbers{
      {read.cameraDistance, built.cameraDistance}, {read.wallHeight, built.wallHeight},
      {read.wallStartY, built.wallStartY},         {read.floorSize, built.floorSize},
      {read.rowHeight, built.rowHeight},           {read.rowDepthBeyondTray, built.rowDepthBeyondTray},
      {read.rimThickness, built.rimThickness},     {read.trayGap, built.trayGap},
      {read.shelfMargin, built.shelfMargin},       {read.floorRepeatsAcross, built.floorRepeatsAcross}};
  // The index is printed on failure and gives the position in the list above, so 3 means
  // floorSize.
  for (std::size_t i = 0; i < numbers.size(); ++i) EXPECT_EQ(numbers[i].first, numbers[i].second) << i;
  EXPECT_TRUE(Same(read.trayRim, built.trayRim) && Same(read.trayInside, built.trayInside) &&
              Same(read.trayLid, built.trayLid) && Same(read.trayLidTop, built.trayLidTop) &&
              Same(read.shelf, built.shelf) && Same(read.shelfEdge, built.shelfEdge) &&
              Same(read.wall, built.wall));
}

TEST(PlayfieldFile, RefusesAnyFaultWithOneLineNamingTheFileAndTheField) {
  // Starting from the shipped document leaves each case with a single fault, so the message can
  // only be about that one.
  const nlohmann::json shipped = nlohmann::json::parse(
      Ostrel::Testing::ReadFile(std::string(TRIVANE_SOURCE_ASSETS) + "/playfield.json"));
  struct Case {
    const char* key;
    nlohmann::json value;  // null: the key is left out
    std::string message;
  };
  // The misspelt key is added while the real floorSize stays, so the complaint is about an unknown
  // key and not a missing one.
  const std::vector<Case> cases{
      {"floorSize", -1, "floorSize: -1 is out of range (above 0, at most 1000)"},
      {"trayGap", "wide", "trayGap: \"wide\" is not a number"},
      {"wallHeight", nullptr, "wallHeight: is missing"},
      {"shelf", "#12345", "shelf: \"#12345\" is not a colour \"#RRGGBB\" or \"#RRGGBBAA\""},
      {"trayRim", "#GG0000", "trayRim: \"#GG0000\" is not a colour \"#RRGGBB\" or \"#RRGGBBAA\""},
      {"floorSzie", 60, "floorSzie: unknown key"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    Ostrel::Testing::ScratchFolder dir;
    nlohmann::json doc = shipped;
    // A null value removes the key; otherwise the assignment replaces the value or adds a new key.
    if (c.value.is_null())
      doc.erase(c.key);
    else
      doc[c.key] = c.value;
    const std::string path = dir.Path() + "/playfield.json";
    Ostrel::Testing::WriteFile(path, doc.dump());
    PlayfieldDimensions kept;
    // A marker value that must survive the refused load.
    kept.floorSize = 7;
    std::string error;
    EXPECT_FALSE(LoadPlayfieldDimensions(dir.Path(), kept, error));
    EXPECT_EQ(error, path + ": " + c.message);
    EXPECT_EQ(kept.floorSize, 7) << "a refused file changes nothing";
  }
  // With no file in the folder, the load must fail too and still name the file.
  Ostrel::Testing::ScratchFolder empty;
  PlayfieldDimensions kept;
  std::string error;
  EXPECT_FALSE(LoadPlayfieldDimensions(empty.Path(), kept, error));
  EXPECT_NE(error.find("playfield.json"), std::string::npos) << error;
}

}  // namespace
