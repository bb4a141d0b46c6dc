/*
 * Holds the command-line usage text as a table with one entry per line and prints it to stderr.
 * Wherever an entry contains "%s", the program name is written in its place.
 */
#include "quorin/Usage.h"

#include <cstdio>

namespace Teskel {

namespace {

// One entry per line; "%s" stands for the program name.
const char* const kUsage[] = {
    "Slice Sharp Edges: %s -slicesharpedges input_mesh output_mesh",
    "Conformal Parameterization of Genus 2 Ventricle Surfaces: %s -conformalparam input_mesh",
    "Conformal Parameterization of Genus 2 Ventricle Surfaces (Quen's data): %s -ADconformalparam input_mesh",
    "Conformal Param of Dorvik Vent Surfaces: %s -yconformalparam input_mesh",
    "Locating Zero Point and Tracing: %s -autotracing dir[0/1] input_mesh input_one_form",
    "Locating Zero Point and Tracing: %s -autotracingwapr dir[0/1] input_mesh input_one_form",
    "Holomorphic Flow Segmentation of Traced Surfaces to cylnders: %s -holosegcylinder [L/R] input_mesh complex_one_form",
    "Holomorphic Flow Segmentation of Traced Surfaces to cylnders on AD data: %s -adholosegcylinder [L/R] input_mesh complex_one_form",
    "Automatica Rotation of Vent Pieces: %s -autrotvent <index: 0-2> <input> <output>",
    "Integrate two duv to Canonical One Form: %s -CanonicalHoloOneForm <duv 1> <duv 2> <canonical duv> <canonical one form>",
    "=======================================================================",
    "Debug conforaml parameterization function step by step, %s -conformalparamtest input_mesh number_of_oneform oneform_num one_form0 one_form1 ...",
    "Matching two surfaces by geometry and get the uv coordinates, %s -matgeom2uv input_highpoly_mesh input_lowpoly_mesh output_mesh",
    "Add color to each vertex, %s -addcolor input_mesh outputmesh r g b",
    "Remove dangling vertices, %s -remdanglingvertex <input> <output>",
    "Compute Distance to Middle Axis (0-rowwise, others-columnwise), %s -MADistance <width> <height> <rowwise/columnwise sign> <input> <output>",
    "=======================================================================",
    "Rectile and optimize two surfaces (the first mesh is the template): %s -rectile input_mesh_1 input_mesh_2 output_mesh",
    "Generate a Rectangular Mesh given a Parameterized mesh: %s -GenerateRectNet input_mesh output_mesh",
    "Generate a Rect Mesh with flexible height: %s -flex_GenerateRectNet input_mesh height output_mesh",
    "Generate a Rect mesh with specified height and width: %s -Net height width output_mesh",
    "Given mesh, oneform, continue parameterization: %s -ContGenusOneParameterization face-id dir(0,1) input_mesh input_oneform output_mesh",
    "Remove small triangles: %s -posttracer input_mesh input_one_form output_mesh output_one_form",
    "=======================================================================",
    "Map a rectangular image to an annulus: %s -annulus input_mesh1 output_mesh",
    "Display Mesh Coordinate Range: %s -meshrange input_mesh",
    "Normalize Mesh to [0,1] domain: %s -normalizemesh input_mesh output_mesh",
    "Integration a one form over an open boundary surface: %s -integration input_mesh input_one_form",
    "Add Corner UV to Vertex UV: %s -cuv2uv input_mesh output_mesh",
    "=======================================================================",
    "Holomorphic Flow Segmentation of Traced Surfaces to rectangles: %s -holoseg input_mesh complex_one_form",
    "=======================================================================",
    "Tracing a surface with corner UVs: %s -tracing starting_face dir[0 or 1] input_mesh input_one_form output_mesh output_one_form",
    "Holomorphic Flow Segmentation of Traced Surfaces to annulli: %s -holosegannulus input_mesh complex_one_form",
    "Parameterization of a Genus One Surface: %s -GenusOneParameterization face-id dir(0,1) input_mesh output_mesh",
    "Param Genus One Surf Given Sel Face/Vertex: %s -cylinderparam input_mesh output_mesh",
    "Param Genus One Hippo Surf: %s -hippoparam [L/R] input_mesh output_mesh",
    "Param hippo by computed one form: %s -HippoParamLoadCOF [L/R] input_mesh output_mesh",
    "Param hippo by computed one form: 4 Talmer: %s -HippoParamLoadCOFTopBotSep input_mesh output_mesh",
    "Parameter range: %s -meshparamrange <input>",
    "=========================From Velmar=============================",
    "Rectile the surface in parameter domain for cylinder experiments: %s -RectileCylinder input_mesh output_mesh",
    "Rectile the surface without features in parameter domain for cylinder experiments: %s -RectileCylinderWoFeature input_mesh output_mesh",
    "Generate a Rectangular Mesh given a Parameterized mesh: %s -GenerateRectNet input_mesh output_mesh",
    "Rectangle sampling: %s -rect_sampling input_mesh net_meth output_mesh_prefix",
    "Add normal to each vertex: %s -addnormal input_mesh output_mesh",
    "Rotate parameter domain: %s -paramrotate input angle output",
    "Rotate geometry domain: %s -r3rotate input angle axis(0:x 1:y 2:z) output",
    "Automatically rotate parameter domain: %s -autrothippo input output",
    "Automatically rotate parameter domain for splitted hippo surfaces: %s -autrothipposplit <unsplitted mesh> <top mesh in> <bot mesh in> <top mesh out> <bot mesh out>",
    "Shortest path between two points: %s -dijkstrapath <s id> <e id> <input> <output",
    "========================================================================",
    "Adjust Yamabe result: %s -adjYamabeUV <input> <output>",
    "Make sharp edges around vertex: %s -coloredges <vertex id> <input> <output",
    "=======================================================================",
    "Anchor Location in Ventricular Surface: %s -anchors [L/R] input_mesh output_mesh",
    "Anchor Location in Ventricular Surface for AZ(typo of AD): %s -AZanchors [L/R] input_mesh output_mesh",
    "Anchor Location in Ventricular Surface for AD: %s -ADanchors [L/R] input_mesh edge_split_result approximate_result",
    "Anchor Location in Ventricular Surface for HIV: %s -HIVanchors [L/R] input_mesh edge_split_result approximate_result",
    "Anchor Location in Ventricular Surface for Twin: %s -Twinanchors [L/R] input_mesh edge_split_result approximate_result",
    "Anchor Location by sharp edges: %s -Twinmanualanchors [L/R] input_mesh edge_split_result approximate_result",
    "Anchor Location by sharp edge and input length: %s -TwinAdjustableAnchors [L/R] landmark_1_leng landmark_2_leng landmark_3_leng input_mesh edge_split_result approximate_result",
    "The third starting point search starts from lowest z: %s -fixTwinanchors [L/R] input_mesh edge_split_result approximate_result",
    "=======================================================================",
    "====For new HIV data process===========================================",
    "=======================================================================",
    "Align in the standard space %s -align input_L_mesh input_R_mesh output_L_mesh output_R_mesh",
    "===========================For ZRK Conversion============================================",
    "CC for Holomorphic Flow Segmentation: %s -holosegcc input_mesh complex_one_form",
    "Auto rotate seperated vent surface: %s -autrotventsplit index(0/1/2) unsplitted_mesh top_mesh bot_mesh rotated_top_mesh rotated_bot_mesh",
    "Trace twice to seperate vent surface into two pieces: %s -VentParamLoadCOFTopBotSep side(L/R) index(0/1/2) selected_face_id_file input_mesh output mesh",
    "Locate the opposite face on vent surface: %s -LocateOppositeFace sampled_mesh original_mesh id_output_file",
    "Separate vent to top and bottom parts: %s -SepVentTopBot side index input_mesh output_mesh_prefix",
    "===========================For ZRK Conversion============================================",
    "Separate Hippo by Intrinsic feature: %s -intrinsicHippoCut sampled_mesh origin_duv_mesh output_mesh",
    "Split top and bottom: %s -inctopbotsep sampled_mesh input_mesh output_mesh_prefix",
    "===========================For Hippo Separation============================================",
    "Separate Hippo by Intrinsic feature: %s -MidSepHippoTopBot input_uv_mesh output_mesh",
    "Separate by specified dimension: %s -GeneralMidSepHippoTopBot x/y/z input_uv_mesh output_mesh",
};

}  // namespace

// Substitutes by hand instead of passing each line to fprintf as a format. The program name is
// written verbatim, and a '%' not followed by 's' is printed as is.
void print_help(const char* program) {
  for (const char* line : kUsage) {
    for (const char* p = line; *p; ++p) {
      // Reading p[1] stays inside the string: p[0] is not the terminator, so p[1] is at worst the
      // terminator.
      if (p[0] == '%' && p[1] == 's') {
        std::fputs(program, stderr);
        // Also steps over the 's'; the loop's ++p then moves past it.
        ++p;
      } else {
        std::fputc(*p, stderr);
      }
    }
    // Every table entry gets its own newline; the separator rows of '=' print like any other line.
    std::fputc('\n', stderr);
  }
}

}  // namespace Teskel
