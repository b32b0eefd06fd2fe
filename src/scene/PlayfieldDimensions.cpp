/*
 * Reads the playfield's JSON into a local struct, with a range given for each number, and hands it
 * over only once the whole document has passed.
 */
#include "scene/PlayfieldDimensions.h"

#include <nlohmann/json.hpp>

#include "engine/core/Files.h"
#include "engine/core/JsonFields.h"

namespace Ostrel::Trivane {

bool LoadPlayfieldDimensions(const std::string& assetsDir, PlayfieldDimensions& out, std::string& error) {
  const std::string path = assetsDir + "/" + PlayfieldFile;
  std::string text, why;
  nlohmann::json doc;
  // Read gets error directly; the parser's reason goes to why, so that the path can be put before
  // it.
  if (!Engine::Files::Read(path, Engine::Files::MaxAssetBytes, text, error)) return false;
  if (!Engine::ParseJsonText(text, doc, why)) {
    error = path + ": " + why;
    return false;
  }
  Engine::JsonFields f(doc, "");
  // InstallPlayfieldDimensions passes the runtime's own copy as out, so values gather in d and a
  // fault halfway cannot leave that copy half changed.
  PlayfieldDimensions d;
  f.Float("cameraDistance", d.cameraDistance, 1, 100, true);
  f.Float("wallHeight", d.wallHeight, 0, 100, true, true);
  f.Float("wallStartY", d.wallStartY, -100, 100, true);
  // BuildPlayfield puts the far and near walls a quarter of this from the centre: 60 gives z = 15
  // and -15.
  f.Float("floorSize", d.floorSize, 0, 1000, true, true);
  f.Float("rowHeight", d.rowHeight, 0, 10, true, true);
  f.Float("rowDepthBeyondTray", d.rowDepthBeyondTray, 0, 10, true);
  f.Float("rimThickness", d.rimThickness, 0, 0.5f, true, true);
  f.Float("trayGap", d.trayGap, 0, 2, true);
  f.Float("shelfMargin", d.shelfMargin, 0, 2, true);
  f.Float("floorRepeatsAcross", d.floorRepeatsAcross, 0, 100, true, true);
  f.HexColor("trayRim", d.trayRim, true);
  f.HexColor("trayInside", d.trayInside, true);
  f.HexColor("trayLid", d.trayLid, true);
  f.HexColor("trayLidTop", d.trayLidTop, true);
  f.HexColor("shelf", d.shelf, true);
  f.HexColor("shelfEdge", d.shelfEdge, true);
  f.HexColor("wall", d.wall, true);
  f.Get("note");
  // The field calls above go unchecked one by one; their faults surface here.
  if (!f.Finish()) {
    error = path + ": " + f.Error();
    return false;
  }
  out = d;
  return true;
}

}  // namespace Ostrel::Trivane
