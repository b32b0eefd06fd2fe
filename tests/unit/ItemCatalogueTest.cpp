// The item catalogue must offer enough distinct, valid kinds for the largest level, with colliders that fit;
// its file is read strictly, every fault named in one line.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>

#include "ScratchFolder.h"
#include "engine/Runtime.h"
#include "engine/render/MeshBuilder.h"
#include "scene/ItemCatalogue.h"

using namespace Ostrel::Engine;
using namespace Ostrel::Trivane;

namespace {

// Sums the signed volumes of the tetrahedra that join each triangle to the origin, a·(b×c)/6. In a
// closed mesh the parts outside the surface cancel, so the sum is the enclosed volume, positive
// when the triangles wind outward and negative when they wind inward.
float SignedVolume(const MeshData& m) {
  double v = 0;
  // Testing t + 2 against the size, not t against size - 2, keeps an empty index list from
  // wrapping the unsigned subtraction; such a mesh gives 0.
  for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
    Vec3 a = m.vertices[m.indices[t]].position, b = m.vertices[m.indices[t + 1]].position,
         c = m.vertices[m.indices[t + 2]].position;
    v += a.Dot(b.Cross(c)) / 6.0;
  }
  return static_cast<float>(v);
}

// A run on the source tree's assets, whose catalogue the tests read.
Runtime& SourceRun() {
  // Built on the first call and then shared by every test in this program, so references and
  // pointers into its catalogue can be compared between calls.
  static Runtime rt{1, TRIVANE_SOURCE_ASSETS};
  return rt;
}

bool InUnitRange(Color c) {
  // The negated test also turns away NaN, for which both comparisons are false; f < 0 || f > 1
  // would let it pass.
  for (float f : {c.r, c.g, c.b, c.a})
    if (!(f >= 0 && f <= 1)) return false;
  return true;
}

}  // namespace

TEST(ItemCatalogue, HoldsEnoughUniquelyNamedKindsForTheLargestLevel) {
  const auto& kinds = ItemCatalogue(SourceRun());
  // A level can draw up to 51 different kinds; the catalogue leaves room to spare.
  ASSERT_GE(kinds.size(), 60u);
  std::set<std::string> names;
  std::set<ItemCategory> categories;
  for (const ItemKind& k : kinds) {
    // Has to stop the test here, because front() and back() on the next lines are undefined for an
    // empty string.
    ASSERT_FALSE(k.name.empty());
    EXPECT_NE(k.name.front(), ' ');
    EXPECT_NE(k.name.back(), ' ');
    EXPECT_TRUE(names.insert(k.name).second) << "duplicate " << k.name;
    EXPECT_EQ(k.mesh.name, k.name);
    // Compares addresses, not contents: the lookup must hand back the very element of the shared
    // list, which a copy with equal fields would not satisfy.
    EXPECT_EQ(FindItemKind(SourceRun(), k.name), &k);
    categories.insert(k.category);
  }
  // The set keeps one entry per category, so this asks that six different categories each have at
  // least one kind.
  EXPECT_EQ(categories.size(), 6u);
  EXPECT_EQ(FindItemKind(SourceRun(), "NoSuchThing"), nullptr);
  EXPECT_EQ(FindItemKind(SourceRun(), " Apple"), nullptr);  // exact names only; callers trim
  EXPECT_EQ(&ItemCatalogue(SourceRun()), &kinds);           // built once
}

TEST(ItemCatalogue, MeshesAreValidCentredAndModest) {
  for (const ItemKind& k : ItemCatalogue(SourceRun())) {
    const MeshData& m = k.mesh;
    ASSERT_FALSE(m.vertices.empty()) << k.name;
    ASSERT_FALSE(m.indices.empty()) << k.name;
    ASSERT_EQ(m.indices.size() % 3, 0u) << k.name;
    // Indices are checked before SignedVolume uses them to reach into the vertices; ASSERT leaves
    // the test, so a bad index is never followed.
    for (uint32_t i : m.indices) ASSERT_LT(i, m.vertices.size()) << k.name;
    EXPECT_LT(MeshBuilder::TriangleCount(m), 1500) << k.name;
    for (const auto& v : m.vertices) {
      ASSERT_TRUE(std::isfinite(v.position.x) && std::isfinite(v.position.y) && std::isfinite(v.position.z))
          << k.name;
      // Normals must have unit length within a thousandth. A zero or NaN normal fails as well.
      ASSERT_NEAR(v.normal.Length(), 1.0f, 1e-3f) << k.name;
      ASSERT_TRUE(InUnitRange(v.color)) << k.name;
    }
    Vec3 lo, hi;
    m.Bounds(lo, hi);
    Vec3 mid = (lo + hi) * 0.5f, size = hi - lo;
    // The middle of the bounding box must lie at the model's origin; this is the box's centre, not
    // the centre of mass.
    EXPECT_LT(mid.Length(), 1e-4f) << k.name;
    // Scaled by 2.34 on a playfield about 10 x 18 units, models stay hand-sized.
    float largest = std::max({size.x, size.y, size.z});
    // With the scale of 2.34, the limits 0.15 and 0.55 come to about 0.35 and 1.29 units on the
    // playfield.
    EXPECT_GE(largest, 0.15f) << k.name;
    EXPECT_LE(largest, 0.55f) << k.name;
    // Every part is closed and wound outward, so the model encloses a positive volume.
    EXPECT_GT(SignedVolume(m), 0) << k.name;
  }
}

TEST(ItemCatalogue, CollidersCoverTheirMeshes) {
  for (const ItemKind& k : ItemCatalogue(SourceRun())) {
    ASSERT_EQ(k.collider.size(), 1u) << k.name;
    const ShapeDesc& s = k.collider[0];
    Vec3 lo, hi;
    k.mesh.Bounds(lo, hi);
    Vec3 size = hi - lo;
    // The slack grows with the model: one whose largest side is 0.5 may have hull corners up to
    // 0.01 away from the mesh's corners.
    const float tol = 0.02f * std::max({size.x, size.y, size.z});
    if (s.kind == ShapeKind::ConvexHull) {
      ASSERT_GE(s.points.size(), 8u) << k.name;
      ASSERT_LE(s.points.size(), 64u) << k.name;
      // Both corners start from the first point, which exists because at least 8 points were
      // asserted above.
      Vec3 plo = s.points[0], phi = s.points[0];
      for (Vec3 p : s.points) {
        // Hull points may not stick out of the mesh's box beyond rounding, while the checks after
        // the loop make them reach nearly to its corners. Together they hold the two boxes equal
        // within tol.
        EXPECT_TRUE(p.x >= lo.x - 1e-5f && p.y >= lo.y - 1e-5f && p.z >= lo.z - 1e-5f) << k.name;
        EXPECT_TRUE(p.x <= hi.x + 1e-5f && p.y <= hi.y + 1e-5f && p.z <= hi.z + 1e-5f) << k.name;
        plo = {std::min(plo.x, p.x), std::min(plo.y, p.y), std::min(plo.z, p.z)};
        phi = {std::max(phi.x, p.x), std::max(phi.y, p.y), std::max(phi.z, p.z)};
      }
      EXPECT_LT((plo - lo).Length(), tol) << k.name;
      EXPECT_LT((phi - hi).Length(), tol) << k.name;
    } else {
      ASSERT_EQ(s.kind, ShapeKind::Sphere) << k.name;
      // A sphere is held to more than the box: no vertex may lie outside it.
      for (const auto& v : k.mesh.vertices)
        ASSERT_LE((v.position - s.center).Length(), s.radius + 1e-5f) << k.name;
      // The diameter must also be within a tenth of the extent on all three axes, so only nearly
      // round models may use a sphere. An extent of 0.30 allows diameters from 0.27 to 0.33.
      for (float extent : {size.x, size.y, size.z})
        EXPECT_NEAR(2 * s.radius, extent, 0.1f * extent) << k.name;
    }
  }
}

TEST(ItemCatalogue, FootprintsFallClearlyEitherSideOfTheLargeItemLimit) {
  // Kinds wider than 0.4 across the floor get fewer items per level; none may sit on the limit itself.
  int above = 0, total = 0;
  for (const ItemKind& k : ItemCatalogue(SourceRun())) {
    float d = FootprintDiagonal(k.mesh);
    // Keeps a band of 0.005 on both sides of the limit empty, so a small change in a mesh can't
    // move a kind across it: 0.396 fails, 0.406 passes.
    EXPECT_GT(std::fabs(d - 0.4f), 0.005f) << k.name << " footprint " << d;
    above += d > 0.4f ? 1 : 0;
    ++total;
  }
  // Integer division with strict bounds: out of 60 kinds, 13 to 29 may be large.
  EXPECT_GT(above, total / 5) << "too few large kinds";
  EXPECT_LT(above, total / 2) << "too many large kinds";
}

TEST(ItemCatalogue, ColoursAreUsableForLabelsAndEffects) {
  for (const ItemKind& k : ItemCatalogue(SourceRun())) {
    EXPECT_TRUE(InUnitRange(k.mainColor)) << k.name;
    EXPECT_TRUE(InUnitRange(k.iconBackground)) << k.name;
    bool used = false;
    // The match is exact, so mainColor has to be equal to some vertex colour, not merely close to
    // it.
    for (const auto& v : k.mesh.vertices) used = used || v.color == k.mainColor;
    EXPECT_TRUE(used) << k.name << ": main colour is not on the model";
    // Weighted brightness, with green counting most. White gives 1 and pure red 0.299, so a
    // background must be pale to pass 0.6.
    float luma = 0.299f * k.iconBackground.r + 0.587f * k.iconBackground.g + 0.114f * k.iconBackground.b;
    EXPECT_GT(luma, 0.6f) << k.name << ": label background is not soft";
  }
}

namespace {

// The repository root, from this file's own path (tests/unit/<file>).
std::string SourceDir() {
  std::string file = __FILE__;
  // Each pass drops the last path component: /r/tests/unit/X.cpp becomes /r/tests/unit, then
  // /r/tests, then /r. Moving this file to another depth means changing the count.
  for (int i = 0; i < 3; ++i) file = file.substr(0, file.find_last_of('/'));
  return file;
}

// An assets folder of its own holding a two-kind catalogue (a recipe and a .glb from the shipped models),
// which each case breaks in one place.
class ItemKindsFile : public ::testing::Test {
 public:
  // Runs anew for each TEST_F, so one test's edits never reach another. The catalogue exists only
  // in doc until Load writes it.
  ItemKindsFile() {
    // The folders must come first, since copy_file does not create them and throws when the target
    // folder is missing.
    std::filesystem::create_directories(dir / "items/models");
    std::filesystem::copy_file(SourceDir() + "/assets/items/models/Acorn.glb", dir / "items/models/Gem.glb");
    doc = nlohmann::json::parse(R"({"curveTolerance": 0.005, "palette": {"Red": "#E8453C"}, "kinds": [
      {"name": "Ball", "category": "Sport", "collider": "sphere",
       "model": {"parts": [{"shape": "sphere", "radius": 0.1, "slices": 12, "stacks": 8, "color": "Red"}]}},
      {"name": "Gem", "category": "Toy", "firstLevel": 3, "model": {"file": "Gem.glb", "footprint": 0.3}}]})");
  }
  std::string Kinds() const { return dir / "items/kinds.json"; }
  // Writes doc over kinds.json before each load, so a test only has to edit doc. When doc is null
  // the file on disk is left alone, which lets a test supply text that is not JSON, or no file at
  // all.
  bool Load(std::shared_ptr<const ItemKinds>& out, std::string& error) {
    if (!doc.is_null()) Ostrel::Testing::WriteFile(Kinds(), doc.dump());
    // The temporary Runtime lives until the end of the full expression, so its cache outlasts the
    // load.
    return LoadItemCatalogue(dir.Path(), Runtime(1).Cache(), out, error);
  }
  // The one-line reason a load gives, which starts by naming the file.
  std::string Fault() {
    std::shared_ptr<const ItemKinds> kinds;
    std::string error;
    EXPECT_FALSE(Load(kinds, error));
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    // rfind with position 0 can match only at the start, so this is a "starts with" test.
    EXPECT_EQ(error.rfind(Kinds() + ": ", 0), 0u) << error;
    return error;
  }

  Ostrel::Testing::ScratchFolder dir;
  nlohmann::json doc;
};

}  // namespace

TEST_F(ItemKindsFile, ReadsKindsFromRecipesAndGlbFiles) {
  std::shared_ptr<const ItemKinds> kinds;
  std::string error;
  ASSERT_TRUE(Load(kinds, error)) << error;
  ASSERT_EQ(kinds->size(), 2u);
  const ItemKind& ball = (*kinds)[0];
  EXPECT_EQ(ball.category, ItemCategory::Sport);
  // Ball gives no firstLevel, so this is the default.
  EXPECT_EQ(ball.firstLevel, 1);
  ASSERT_EQ(ball.collider.size(), 1u);
  EXPECT_EQ(ball.collider[0].kind, ShapeKind::Sphere);
  EXPECT_NEAR(ball.collider[0].radius, 0.1f, 1e-3f);
  // Colours the file leaves out come from the model.
  EXPECT_EQ(ball.mainColor, Color::Hex(0xE8453C));
  // Without an iconBackground, the main colour is blended 62% of the way to white.
  EXPECT_EQ(ball.iconBackground, Color::Lerp(Color::Hex(0xE8453C), Color(1, 1, 1, 1), 0.62f));
  const ItemKind& gem = (*kinds)[1];
  EXPECT_EQ(gem.firstLevel, 3);
  // The model is scaled until its diagonal across the floor is the footprint asked for.
  EXPECT_NEAR(FootprintDiagonal(gem.mesh), 0.3f, 1e-4f);
  // Gem names no collider, and the default is a hull.
  EXPECT_EQ(gem.collider[0].kind, ShapeKind::ConvexHull);
  Vec3 lo, hi;
  gem.mesh.Bounds(lo, hi);
  EXPECT_LT(((lo + hi) * 0.5f).Length(), 1e-5f);

  // A colour may be written as hex digits or as a palette name; one of each is tried here.
  doc["kinds"][0]["mainColor"] = "#102030";
  doc["kinds"][0]["iconBackground"] = "Red";
  // This load puts a new list into kinds, so ball and gem, which refer into the earlier one, must
  // not be used from here on.
  ASSERT_TRUE(Load(kinds, error)) << error;
  EXPECT_EQ((*kinds)[0].mainColor, Color::Hex(0x102030));
  EXPECT_EQ((*kinds)[0].iconBackground, Color::Hex(0xE8453C));
}

TEST_F(ItemKindsFile, DrawsCoarserCurvesWhileTheColliderKeepsTheFineOutline) {
  doc["kinds"][0]["collider"] = "hull";
  doc["kinds"][0]["model"]["parts"][0]["position"] = {0.05, 0, 0};  // recentring moves both alike
  std::shared_ptr<const ItemKinds> fine, coarse, kept;
  std::string error;
  ASSERT_TRUE(Load(fine, error)) << error;
  // Set only after the first load, so fine is made without the key and its drawn mesh matches the
  // full one.
  doc["drawnCurveTolerance"] = 0.03;
  ASSERT_TRUE(Load(coarse, error)) << error;
  ASSERT_TRUE(Load(kept, error)) << error;  // the second time from the disk cache when there is one
  const ItemKind& f = (*fine)[0];
  EXPECT_EQ(MeshBuilder::TriangleCount(f.drawnMesh), MeshBuilder::TriangleCount(f.mesh));
  for (const auto* kinds : {coarse.get(), kept.get()}) {
    const ItemKind& c = (*kinds)[0];
    // The drawn mesh must lose over half its triangles, while mesh and collider stay as in the
    // fine load.
    EXPECT_LT(MeshBuilder::TriangleCount(c.drawnMesh), MeshBuilder::TriangleCount(f.mesh) / 2);
    EXPECT_EQ(MeshBuilder::TriangleCount(c.mesh), MeshBuilder::TriangleCount(f.mesh));
    ASSERT_EQ(c.collider[0].points.size(), f.collider[0].points.size());
    for (std::size_t i = 0; i < f.collider[0].points.size(); ++i)
      EXPECT_EQ(c.collider[0].points[i], f.collider[0].points[i]) << i;
    Vec3 lo, hi, dlo, dhi;
    c.mesh.Bounds(lo, hi);
    c.drawnMesh.Bounds(dlo, dhi);
    // Coarser curves may pull the corners in a little, but a drawn mesh left uncentred would be
    // off by the 0.05 shift at both corners, 0.1 in all, and fail.
    EXPECT_LT((lo - dlo).Length() + (hi - dhi).Length(), 0.06f);
    EXPECT_LT(((dlo + dhi) * 0.5f).Length(), 0.03f);
    EXPECT_EQ(c.drawnMesh.name, "Ball");
    // A model from a file is drawn as it is.
    EXPECT_EQ(MeshBuilder::TriangleCount((*kinds)[1].drawnMesh),
              MeshBuilder::TriangleCount((*kinds)[1].mesh));
  }
}

TEST_F(ItemKindsFile, RefusesAnyFaultWithOneLineNamingTheFileTheKindAndTheField) {
  using Edit = std::function<void(nlohmann::json&)>;
  // Each entry pairs an edit that breaks the good document with a fragment the error must contain.
  // The fragments leave out the file's path, which Fault checks.
  const std::pair<Edit, std::string> cases[] = {
      {[](auto& d) { d["colours"] = 1; }, "colours: unknown key"},
      {[](auto& d) { d["kinds"] = nlohmann::json::array(); }, "kinds: must list at least one kind"},
      {[](auto& d) { d["curveTolerance"] = -1; }, "curveTolerance: -1 is out of range"},
      {[](auto& d) { d["drawnCurveTolerance"] = "coarse"; }, "drawnCurveTolerance: "},
      {[](auto& d) { d["palette"]["Blue"] = "blue"; }, "palette: Blue: must be a colour"},
      {[](auto& d) { d["kinds"][0]["size"] = 1; }, "kind \"Ball\".size: unknown key"},
      {[](auto& d) { d["kinds"][0]["category"] = "Animal"; },
       "kind \"Ball\".category: \"Animal\" is not Fruit"},
      {[](auto& d) { d["kinds"][0]["collider"] = "box"; }, "kind \"Ball\".collider: \"box\" is neither"},
      {[](auto& d) { d["kinds"][1]["name"] = "Ball"; },
       "kind \"Ball\".name: a kind of that name comes earlier"},
      {[](auto& d) { d["kinds"][0]["name"] = "Ball "; }, "no space at either end"},
      {[](auto& d) { d["kinds"][0]["name"] = "A/B"; }, "with no /"},
      {[](auto& d) { d["kinds"][0].erase("name"); }, "kinds[0].name: is missing"},
      {[](auto& d) { d["kinds"][0]["firstLevel"] = 0; }, "kind \"Ball\".firstLevel: 0 is out of range"},
      {[](auto& d) { d["kinds"][0]["mainColor"] = "Blurple"; },
       "kind \"Ball\".mainColor: \"Blurple\" is neither"},
      {[](auto& d) { d["kinds"][0].erase("model"); }, "kind \"Ball\".model: is missing"},
      {[](auto& d) { d["kinds"][0]["model"]["parts"][0]["slices"] = 1; },
       "kind \"Ball\".model.parts[0].slices: 1 is out of range (from 3 to 256)"},
      {[](auto& d) { d["kinds"][0]["model"] = nlohmann::json::array(); },
       "kind \"Ball\".model: must be an object"},
      {[](auto& d) {
         // A sphere has one triangle per slice at each pole and two per slice in the other stacks:
         // 2 * 256 * (256 - 1) = 130560, the number expected in the message.
         d["kinds"][0]["model"]["parts"][0]["slices"] = 256;
         d["kinds"][0]["model"]["parts"][0]["stacks"] = 256;
         d["curveTolerance"] = 0;
       },
       "kind \"Ball\".model: 130560 triangles, more than 5000"},
      {[](auto& d) { d["kinds"][1]["model"]["file"] = "Gone.glb"; }, "kind \"Gem\".model.file: "},
      {[](auto& d) { d["kinds"][1]["model"]["file"] = "../Gem.glb"; }, "must be the name of a .glb file"},
      {[](auto& d) { d["kinds"][1]["model"]["footprint"] = 2; },
       "kind \"Gem\".model.footprint: 2 is out of range"},
      {[](auto& d) { d["kinds"][1]["model"]["parts"] = 1; }, "kind \"Gem\".model.parts: unknown key"},
  };
  const nlohmann::json good = doc;
  for (const auto& [edit, want] : cases) {
    // Starting from the good copy keeps the edits from piling up, so each error comes from its own
    // edit alone.
    doc = good;
    edit(doc);
    std::string error = Fault();
    EXPECT_NE(error.find(want), std::string::npos) << want << "\n  -> " << error;
  }
  // A missing model names its path, a damaged one says so.
  doc = good;
  doc["kinds"][1]["model"]["file"] = "Gone.glb";
  EXPECT_NE(Fault().find(dir / "items/models/Gone.glb: cannot be read"), std::string::npos);
  doc = good;
  std::string glb = Ostrel::Testing::ReadFile(dir / "items/models/Gem.glb");
  // Half of the file keeps its opening bytes, so it is still recognised as glTF and reported as
  // damaged. The text written next lacks them and gets the other message.
  Ostrel::Testing::WriteFile(dir / "items/models/Gem.glb", glb.substr(0, glb.size() / 2));
  EXPECT_NE(Fault().find("items/models/Gem.glb: damaged glTF binary"), std::string::npos);
  Ostrel::Testing::WriteFile(dir / "items/models/Gem.glb", "GLB? no");
  EXPECT_NE(Fault().find("items/models/Gem.glb: not a glTF binary file"), std::string::npos);

  // From here Load must not write the file, or it would replace the broken text below and bring
  // back the file removed after it.
  doc = nullptr;
  Ostrel::Testing::WriteFile(Kinds(), "{\"kinds\": [\n  {\"name\": }]}");
  std::string why = Fault();
  // In the second line the stray } stands where a value should be: two spaces, {, "name", the
  // colon and a space fill columns 1 to 11.
  EXPECT_NE(why.find("not JSON: parse error at line 2, column 12"), std::string::npos) << why;
  std::filesystem::remove(Kinds());
  EXPECT_NE(Fault().find("cannot be read"), std::string::npos);
}

TEST_F(ItemKindsFile, AFailedInstallKeepsTheCatalogueBefore) {
  Runtime rt{1, dir.Path()};
  // Gives the run a catalogue to lose, so that the failure below has something to keep.
  InstallItemCatalogue(rt, SharedItemCatalogue(SourceRun()));
  const ItemKinds* before = &ItemCatalogue(rt);
  doc["kinds"][0]["category"] = "Animal";
  // Written directly because the install reads from the run's own assets folder and does not go
  // through Load.
  Ostrel::Testing::WriteFile(Kinds(), doc.dump());
  std::string error;
  EXPECT_FALSE(InstallItemCatalogue(rt, error));
  EXPECT_EQ(&ItemCatalogue(rt), before);
  // Ball is in the refused file, so finding it would mean that part of that file had been taken
  // over.
  EXPECT_EQ(FindItemKind(rt, "Ball"), nullptr);
}

TEST(ItemCatalogue, ShipsKindsMadeFromGlbFilesThatJoinAfterTheFirstTenLevels) {
  // The kinds of the first ten levels are those the levels were made with; later ones come after them, so the
  // draws of those levels stay as they were.
  std::size_t fromFiles = 0;
  bool later = false;
  for (const ItemKind& k : ItemCatalogue(SourceRun())) {
    // Once a kind with a firstLevel above 1 has been seen, each one after it must start past level
    // 10: 1, 1, 11, 12 passes, while 1, 11, 1 fails at the third.
    EXPECT_TRUE(!later || k.firstLevel > 10) << k.name << " comes after a kind of a later level";
    later = later || k.firstLevel > 1;
  }
  auto doc = nlohmann::json::parse(Ostrel::Testing::ReadFile(SourceDir() + "/assets/items/kinds.json"));
  // Counted from the JSON itself, where a model made from a file has a "file" key. Looking up
  // "model" relies on each kind having one, which the loader demands.
  for (const auto& k : doc["kinds"]) fromFiles += k["model"].contains("file") ? 1 : 0;
  EXPECT_GE(fromFiles, 3u);
}
