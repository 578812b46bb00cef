// The MD2 model node: its orientation arithmetic, what it loads from a mesh file and a texture, and
// the files it refuses.
#include <cmath>

#include "BallTestSupport.h"
#include "engine/render/Texture2D.h"
#include "match/CCMD2Model.h"
#include "match/Matrix4.h"

using namespace balltest;

namespace {

// The tolerance is absolute and applies to each element; passing 0 asks for equal values. Failures
// don't stop the loop, so one run reports every element that is off.
void expectMatrixNear(const Matrix4& got, const Matrix4& want, float tol = 1e-5f) {
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(got[i], want[i], tol) << "element " << i;
}

// The orientation applied to a direction (vectors are columns).
std::array<float, 3> apply(const Matrix4& m, float x, float y, float z) {
  // The matrix is stored row by row, so y comes from elements 4 to 6 and z from 8 to 10. Elements
  // 3, 7 and 11 are left out, as a direction has no position to move.
  return {m[0] * x + m[1] * y + m[2] * z, m[4] * x + m[5] * y + m[6] * z, m[8] * x + m[9] * y + m[10] * z};
}

// Adds nothing to BallTest. The tests here load md/ball.md2 and md/ball3_00.png without writing
// them, so both have to be in place once the fixture is set up.
class Md2ModelTest : public BallTest {};

TEST_F(Md2ModelTest, HalfTurnTwiceGivesTheStartOrientation) {
  const float axes[][3] = {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {0.6f, 0, 0.8f}};
  for (const auto& a : axes) {
    CCMD2Model* model = CCMD2Model::create();
    model->SetRotate(1, 0, 0, 1.1f);  // some tilt to start from
    model->SetRotate(0, 1, 0, -0.4f);
    // Must be a copy: a reference into the model could follow the turns made below, and the
    // comparison would then pass whatever they did.
    const Matrix4 start = model->GetOrientation();
    model->SetRotate(a[0], a[1], a[2], float(kPi));
    model->SetRotate(a[0], a[1], a[2], float(kPi));
    SCOPED_TRACE(testing::Message() << "axis " << a[0] << "," << a[1] << "," << a[2]);
    expectMatrixNear(model->GetOrientation(), start);
    // The total is the plain sum of the angles, whatever their axes: 1.1 - 0.4 + 6.283 is about
    // 6.983. It does not wrap at a full turn, though the orientation is back where it began.
    EXPECT_NEAR(model->GetTotalAngle(), 1.1f - 0.4f + 2 * float(kPi), 1e-5f);
  }
}

// An axis of length L turns the model by 2 atan(L tan(a / 2)), not by a, because the length scales
// only the vector part of the quaternion. With L = 2 and a = 1 that is 2 atan(1.0926), about
// 1.659. Bringing the axis to unit length would therefore change how far such a turn goes.
TEST_F(Md2ModelTest, AxisLengthChangesTheAngleThroughTheQuaternion) {
  for (float a : {0.3f, 1.0f, 2.0f, 3.0f, -1.2f}) {
    CCMD2Model* longAxis = CCMD2Model::create();
    longAxis->SetRotate(0, 0, 2, a);
    const Matrix4& m = longAxis->GetOrientation();
    const double want = 2 * std::atan(2 * std::tan(a / 2.0));
    // The x axis lands on (m[0], m[4]), so atan2 reads the angle back. The angles tried lie
    // between -pi and pi, and so do the results, which avoids any wrap.
    EXPECT_NEAR(std::atan2(m[4], m[0]), want, 1e-5) << "a = " << a;
    // The long axis changes the angle but adds no scaling: z stays at length one.
    EXPECT_NEAR(m[10], 1.0f, 1e-6f);

    CCMD2Model* unitAxis = CCMD2Model::create();
    unitAxis->SetRotate(0, 0, 1, a);
    EXPECT_NEAR(std::atan2(unitAxis->GetOrientation()[4], unitAxis->GetOrientation()[0]), a, 1e-5) << "a = " << a;
  }
}

// Each new turn acts about the fixed axes of the table, not about axes carried along by the model,
// which is why the order of the calls matters.
TEST_F(Md2ModelTest, TurnsAreCounterClockwiseAboutTheTableAxesInTheOrderMade) {
  CCMD2Model* model = CCMD2Model::create();
  model->SetRotate(0, 0, 1, float(kPi / 2));
  auto v = apply(model->GetOrientation(), 1, 0, 0);  // x turns onto y
  EXPECT_NEAR(v[0], 0, 1e-6f);
  EXPECT_NEAR(v[1], 1, 1e-6f);

  // A quarter turn about x takes the front face (+z) down to -y, the quarter turn about z after
  // it takes -y on to +x. In the other order the front face would end on -y.
  CCMD2Model* ordered = CCMD2Model::create();
  ordered->SetRotate(1, 0, 0, float(kPi / 2));
  ordered->SetRotate(0, 0, 1, float(kPi / 2));
  v = apply(ordered->GetOrientation(), 0, 0, 1);
  EXPECT_NEAR(v[0], 1, 1e-6f);
  EXPECT_NEAR(v[1], 0, 1e-6f);
  EXPECT_NEAR(v[2], 0, 1e-6f);

  // Rolling towards +x: axis (0, -1, 0) with a negative angle takes the front face towards +x.
  CCMD2Model* rolled = CCMD2Model::create();
  // Two minus signs cancel: this is a turn of +0.5 about +y, taking z to (sin 0.5, 0, cos 0.5),
  // about (0.479, 0, 0.878). It has the signs the ball node uses for a velocity along +x, a y
  // component of -1 and a negative angle.
  rolled->SetRotate(0, -1, 0, -0.5f);
  v = apply(rolled->GetOrientation(), 0, 0, 1);
  EXPECT_NEAR(v[0], std::sin(0.5f), 1e-6f);
  EXPECT_NEAR(v[2], std::cos(0.5f), 1e-6f);
}

TEST(Matrix4Test, InvertGeneralByCofactors) {
  // The last row is not (0, 0, 0, 1) and the upper part is no pure rotation, so a shortcut for
  // rigid or affine matrices would fail here.
  const float src[16] = {2, 0.5f, -1, 3, 0, 1.5f, 0.25f, -2, 1, -0.5f, 3, 0.75f, 0.2f, 0.1f, -0.3f, 1};
  const Matrix4 m(src);
  Matrix4 inv = m;
  inv.invertGeneral();
  // A default Matrix4 is the identity, and the product is checked from both sides.
  expectMatrixNear(inv * m, Matrix4(), 1e-5f);
  expectMatrixNear(m * inv, Matrix4(), 1e-5f);

  // Singular: the identity.
  const float flat[16] = {1, 2, 3, 4, 2, 4, 6, 8, 0, 1, 0, 1, 5, 1, 2, 0};
  // The second row is twice the first, so the determinant is zero and no inverse exists.
  Matrix4 singular(flat);
  singular.invertGeneral();
  // A tolerance of 0, since the fallback is set outright and not calculated.
  expectMatrixNear(singular, Matrix4(), 0);
}

// Two frames over a three-vertex triangle; the skin in the header is larger than any texture used.
Md2File handMadeFile() {
  // The two frames share scale and translation but not vertices, so drawing the wrong frame would
  // show. The first frame's bytes differ within a vertex, which exposes swapped components.
  Md2File f;
  f.skinWidth = 256;
  f.skinHeight = 128;
  f.st = {{0, 0}, {32, 16}, {64, 32}};
  f.triangles = {{0, 1, 2, 0, 1, 2}};
  Md2Frame a;
  a.scale = {0.5f, 0.25f, 2.0f};
  a.translate = {-1.0f, 2.0f, 0.5f};
  a.vertices = {{2, 4, 6}, {0, 0, 0}, {255, 1, 3}};
  Md2Frame b = a;
  b.vertices = {{9, 9, 9}, {9, 9, 9}, {9, 9, 9}};
  f.frames = {a, b};
  return f;
}

TEST_F(Md2ModelTest, LoadsScaledFramesAndDrawsFrameZeroInCornerOrderZeroTwoOne) {
  writeBytes(res("md/tri.md2"), handMadeFile().bytes());
  writePicture(res("tex/64x32.png"), 64, 32, [](int, int) { return Rgba{255, 255, 255, 255}; });
  CCMD2Model* model = CCMD2Model::create();
  ASSERT_TRUE(model->Load("md/tri.md2", "tex/64x32.png"));
  const MD2ModelData* md = model->GetModelData();
  ASSERT_NE(md, nullptr);
  EXPECT_EQ(md->nFrames, 2);
  EXPECT_EQ(md->nVertices, 3);
  EXPECT_EQ(md->nTriangles, 1);
  EXPECT_EQ(md->nTexCoords, 3);
  // 40 bytes of frame header and 4 for each of the 3 vertices.
  EXPECT_EQ(md->nFrameSize, 52);
  EXPECT_EQ(md->nCurrentFrame, 0);
  EXPECT_EQ(md->nNextFrame, 1);
  EXPECT_EQ(md->fInterpolation, 0.0f);
  // The scale Load applies after unpacking. A coordinate is (byte * scale + translate) * 29.25, so
  // the first vertex has y = (4 * 0.25 + 2) * 29.25 = 87.75.
  const float s = 29.25f;
  const std::vector<float> frame0 = {(2 * 0.5f - 1) * s,   (4 * 0.25f + 2) * s, (6 * 2.0f + 0.5f) * s,
                                     (0 * 0.5f - 1) * s,   (0 * 0.25f + 2) * s, (0 * 2.0f + 0.5f) * s,
                                     (255 * 0.5f - 1) * s, (1 * 0.25f + 2) * s, (3 * 2.0f + 0.5f) * s};
  // Two frames of three vertices with three floats each, all unpacked while loading.
  ASSERT_EQ(md->vertices.size(), 18u);
  for (size_t i = 0; i < 9; ++i) EXPECT_FLOAT_EQ(md->vertices[i], frame0[i]) << i;
  EXPECT_FLOAT_EQ(md->vertices[9], (9 * 0.5f - 1) * s);  // frame 1 is kept, not drawn

  // Load already gives the buffers their size, 3 corners by 3 floats and 3 corners by 2;
  // FillBuffers then writes the values.
  ASSERT_EQ(model->GetVertexBuffer().size(), 9u);
  ASSERT_EQ(model->GetTexCoordBuffer().size(), 6u);
  model->FillBuffers();
  // The second and third corners change places, which reverses the winding of each triangle.
  // Texture coordinates must follow the same order, or the picture would be pinned to the wrong
  // corners.
  const int order[3] = {0, 2, 1};
  // Pixel positions divided by the texture's 64 x 32: (32, 16) becomes (0.5, 0.5).
  const float st[3][2] = {{0, 0}, {0.5f, 0.5f}, {1, 1}};
  for (int c = 0; c < 3; ++c)
    for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(model->GetVertexBuffer()[c * 3 + k], frame0[order[c] * 3 + k]);
  for (int c = 0; c < 3; ++c)
    for (int k = 0; k < 2; ++k) EXPECT_FLOAT_EQ(model->GetTexCoordBuffer()[c * 2 + k], st[order[c]][k]);
}

TEST_F(Md2ModelTest, TextureCoordinatesFollowTheTexturesRealSize) {
  writeBytes(res("md/tri.md2"), handMadeFile().bytes());
  writePicture(res("tex/narrow.png"), 64, 32, [](int, int) { return Rgba{255, 255, 255, 255}; });
  writePicture(res("tex/wide.png"), 128, 32, [](int, int) { return Rgba{255, 255, 255, 255}; });
  CCMD2Model* narrow = CCMD2Model::create();
  CCMD2Model* wide = CCMD2Model::create();
  ASSERT_TRUE(narrow->Load("md/tri.md2", "tex/narrow.png"));
  ASSERT_TRUE(wide->Load("md/tri.md2", "tex/wide.png"));
  // (32, 16) over 64 x 32 and over 128 x 32, not over the header's 256 x 128 skin.
  EXPECT_FLOAT_EQ(narrow->GetModelData()->texCoords[2], 0.5f);
  EXPECT_FLOAT_EQ(wide->GetModelData()->texCoords[2], 0.25f);
  // Element 3 is the t value of the second pair, 16 / 32 for both textures, so a different width
  // must leave it alone.
  EXPECT_FLOAT_EQ(narrow->GetModelData()->texCoords[3], 0.5f);
  EXPECT_FLOAT_EQ(wide->GetModelData()->texCoords[3], 0.5f);
}

TEST_F(Md2ModelTest, MissingTextureOrFileLeavesNoModel) {
  CCMD2Model* model = CCMD2Model::create();
  // The mesh is sound and only the texture is missing; the next load turns that round. Either one
  // is enough to fail the whole load.
  EXPECT_FALSE(model->Load("md/ball.md2", "md/no_such_texture.png"));
  EXPECT_EQ(model->GetModelData(), nullptr);
  EXPECT_TRUE(model->GetVertexBuffer().empty());

  EXPECT_FALSE(model->Load("md/no_such_model.md2", "md/ball3_00.png"));
  EXPECT_EQ(model->GetModelData(), nullptr);

  // A failed load after a good one drops the old model too.
  ASSERT_TRUE(model->Load("md/ball.md2", "md/ball3_00.png"));
  // The buffers have to go along with the model data, or they would still describe the mesh loaded
  // before.
  EXPECT_FALSE(model->Load("md/ball.md2", "md/no_such_texture.png"));
  EXPECT_EQ(model->GetModelData(), nullptr);
  EXPECT_TRUE(model->GetTexCoordBuffer().empty());
}

// Each corruption of a sound sphere file that would make the loader read outside the file or
// outside one of its tables.
struct Corruption {
  // Names the case in the failure message; several entries share a name because they differ only
  // in the triangle corner they change.
  const char* name;
  std::function<void(std::vector<uint8_t>&)> apply;
};

std::vector<Corruption> corruptions() {
  // Takes a function and not a number, as some bad values depend on the file, such as its size.
  // The returned lambda copies both arguments, since it runs after this call has ended. Inside it,
  // field is the header offset and hides the function of that name.
  auto set = [](size_t field, std::function<int32_t(const std::vector<uint8_t>&)> value) {
    return [field, value](std::vector<uint8_t>& b) { setField(b, field, value(b)); };
  };
  auto constant = [](int32_t v) { return [v](const std::vector<uint8_t>&) { return v; }; };
  auto size = [](const std::vector<uint8_t>& b) { return int32_t(b.size()); };
  // Byte offset of index k (0..2 vertex, 3..5 texture coordinate) of triangle t.
  auto triIndex = [](const std::vector<uint8_t>& b, int t, int k) {
    // A triangle takes 12 bytes, six indices of two bytes each. In the default sphere the table
    // starts at 1432, so the last vertex index of triangle 575 is at 1432 + 6900 + 4 = 8336.
    return size_t(field(b, kOfsTriangles)) + size_t(t) * 12 + size_t(k) * 2;
  };
  // The default sphere has 325 vertices, 576 triangles, a frame size of 1340 and 9688 bytes. Many
  // values just miss: 326 vertices need 1344 bytes a frame, and a triangle offset of size - 11
  // leaves one byte too few for a single triangle. The huge ones aim at overflow: 0x40000000 * 4
  // is 2^32, which is 0 in 32 bits and would pass a size check. The lowest int is written as
  // -2147483647 - 1 because 2147483648 does not fit an int.
  std::vector<Corruption> c = {
      {"no frames", set(kNumFrames, constant(0))},
      {"negative frames", set(kNumFrames, constant(-1))},
      {"more frames than the file holds", set(kNumFrames, constant(2))},
      {"no vertices", set(kNumVertices, constant(0))},
      {"negative vertices", set(kNumVertices, constant(-3))},
      {"vertices beyond the frame size",
       [](std::vector<uint8_t>& b) { setField(b, kNumVertices, field(b, kNumVertices) + 1); }},
      {"huge vertex count", set(kNumVertices, constant(0x40000000))},
      {"no texture coordinates", set(kNumTexCoords, constant(0))},
      {"negative texture coordinates", set(kNumTexCoords, constant(-1))},
      {"texture coordinates past the end", set(kNumTexCoords, size)},
      {"no triangles", set(kNumTriangles, constant(0))},
      {"negative triangles", set(kNumTriangles, constant(-7))},
      {"triangles past the end", set(kNumTriangles, constant(0x7fffffff))},
      {"frame size too small", [](std::vector<uint8_t>& b) { setField(b, kFrameSize, field(b, kFrameSize) - 1); }},
      {"negative frame size", set(kFrameSize, constant(-52))},
      {"frame size past the end", [](std::vector<uint8_t>& b) { setField(b, kFrameSize, int32_t(b.size())); }},
      {"texture coordinates offset past the end", set(kOfsTexCoords, size)},
      {"negative texture coordinates offset", set(kOfsTexCoords, constant(-4))},
      {"triangle offset past the end",
       [](std::vector<uint8_t>& b) { setField(b, kOfsTriangles, int32_t(b.size()) - 11); }},
      {"negative triangle offset", set(kOfsTriangles, constant(-12))},
      {"frame offset past the end", set(kOfsFrames, size)},
      {"negative frame offset", set(kOfsFrames, constant(-2147483647 - 1))},
  };
  // All three corners are tried for both kinds of index, so checking just one corner would not be
  // enough.
  for (int k = 0; k < 3; ++k) {
    c.push_back({"vertex index beyond its table", [=](std::vector<uint8_t>& b) {
                   // The bad vertex index goes into the last triangle, so the check must run to
                   // the end of the table.
                   const int last = field(b, kNumTriangles) - 1;
                   // A count used as an index is the first value out of range: 325 vertices allow
                   // 0 to 324.
                   const uint16_t v = uint16_t(field(b, kNumVertices));
                   std::memcpy(&b[triIndex(b, last, k)], &v, 2);
                 }});
    c.push_back({"texture-coordinate index beyond its table", [=](std::vector<uint8_t>& b) {
                   const uint16_t v = uint16_t(field(b, kNumTexCoords));
                   std::memcpy(&b[triIndex(b, 0, 3 + k)], &v, 2);
                 }});
  }
  return c;
}

TEST_F(Md2ModelTest, RefusesCorruptedCopiesOfASoundFile) {
  const std::vector<uint8_t> good = uvSphere().bytes();
  MD2ModelData parsed;
  // The untouched file must parse first; otherwise the refusals below would prove nothing.
  ASSERT_TRUE(ParseMD2(good.data(), good.size(), 29.25f, parsed));
  CCMD2Model* model = CCMD2Model::create();
  for (const Corruption& c : corruptions()) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> bad = good;
    c.apply(bad);
    MD2ModelData out;
    EXPECT_FALSE(ParseMD2(bad.data(), bad.size(), 29.25f, out));
    // A refused file must leave no half-filled tables in the result.
    EXPECT_TRUE(out.vertices.empty() && out.triangles.empty() && out.texCoords.empty());
    writeBytes(res("md/bad.md2"), bad);
    // The texture is a good one, so only the mesh can be the cause of the refusal.
    EXPECT_FALSE(model->Load("md/bad.md2", "md/ball3_00.png"));
    EXPECT_EQ(model->GetModelData(), nullptr);
  }
}

TEST_F(Md2ModelTest, RefusesEveryTruncationThatCutsIntoTheTables) {
  const std::vector<uint8_t> good = uvSphere().bytes();
  // The frames are the last table the loader reads; the GL command list after them is not used.
  const size_t needed =
      size_t(field(good, kOfsFrames)) + size_t(field(good, kNumFrames)) * size_t(field(good, kFrameSize));
  // Without spare bytes at the end, the loop could not show that losing part of the unused GL list
  // is accepted.
  ASSERT_LT(needed, good.size());
  for (size_t len = 0; len <= good.size(); ++len) {
    MD2ModelData out;
    // Lengths 0 to 9683 are refused and 9684 to 9688 accepted, although the header still gives
    // 9688 as the file's end. Making the parser insist on that field would fail this test.
    EXPECT_EQ(ParseMD2(good.data(), len, 29.25f, out), len >= needed) << "length " << len;
  }
  CCMD2Model* model = CCMD2Model::create();
  // The header is 17 fields of 4 bytes, so 67 cuts into it and 68 leaves it whole with nothing
  // behind it. Half the file ends inside the triangle table, and the last length lacks one byte of
  // the frame.
  for (size_t len : {size_t(0), size_t(67), size_t(68), good.size() / 2, needed - 1}) {
    writeBytes(res("md/short.md2"), std::vector<uint8_t>(good.begin(), good.begin() + long(len)));
    EXPECT_FALSE(model->Load("md/short.md2", "md/ball3_00.png")) << "length " << len;
    EXPECT_EQ(model->GetModelData(), nullptr);
  }
}

}  // namespace
