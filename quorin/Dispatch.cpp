/*
 * Maps the first command-line word to a command block through a fixed table and runs at most one
 * block. Each row holds the switch, the least number of positional arguments, an end-of-run flag
 * and the block, which is null for commands without a block in this build. dispatch scans the rows
 * in order, skips null blocks, checks the argument count against argc and calls the block with the
 * full argv. commandTable hands the same rows to other code.
 */
#include "quorin/Dispatch.h"

#include <cstring>

#include "quorin/Commands.h"
#include "quorin/Usage.h"

namespace Teskel {

namespace {

// Every switch of quorin in the order it is tested. Commands whose
// algorithms are not part of this build have no block and behave like an
// unknown switch.
const Command kCommands[] = {
    {"-addnormal", 2, false, cmdAddNormal},
    {"-RectileCylinder", 2, false, cmdRectileCylinder},
    {"-RectileCylinderWoFeature", 2, false, cmdRectileCylinderWoFeature},
    {"-paramrotate", 3, false, cmdParamRotate},
    {"-r3rotate", 4, false, cmdR3Rotate},
    {"-autrothippo", 2, false, cmdAutRotHippo},
    {"-autrothipposplit", 5, false, cmdAutRotHippoSplit},
    {"-autrotvent", 3, false, cmdAutRotVent},
    {"-autrotventsplit", 6, true, cmdAutRotVentSplit},
    {"-anchors", 3, false, nullptr},
    {"-AZanchors", 3, false, nullptr},
    {"-ADanchors", 4, false, nullptr},
    {"-HIVanchors", 4, true, nullptr},
    {"-Twinanchors", 4, true, nullptr},
    {"-fixTwinanchors", 4, true, nullptr},
    {"-Twinmanualanchors", 4, true, nullptr},
    {"-TwinAdjustableAnchors", 7, true, nullptr},
    {"-annulus", 2, false, cmdAnnulus},
    {"-slicesharpedges", 2, false, cmdSliceSharpEdges},
    {"-conformalparam", 1, false, cmdConformalParam},
    {"-ADconformalparam", 1, false, cmdADConformalParam},
    {"-yconformalparam", 1, false, cmdYConformalParam},
    {"-conformalparamtest", 2, false, cmdConformalParamTest},
    {"-tracing", 6, false, cmdTracing},
    {"-integration", 2, false, cmdIntegration},
    {"-holoseg", 2, false, nullptr},
    {"-holosegcylinder", 3, false, nullptr},
    {"-adholosegcylinder", 3, false, nullptr},
    {"-holosegcc", 2, true, nullptr},
    {"-hippoparam", 3, false, cmdHippoParam},
    {"-HippoParamLoadCOF", 3, false, cmdHippoParamLoadCOF},
    {"-HippoParamLoadCOFTopBotSep", 2, false, cmdHippoParamLoadCOFTopBotSep},
    {"-cylinderparam", 2, false, cmdCylinderParam},
    {"-holosegannulus", 2, false, nullptr},
    {"-autotracing", 3, false, nullptr},
    {"-GenusOneParameterization", 4, false, cmdGenusOneParameterization},
    {"-ContGenusOneParameterization", 5, false, cmdContGenusOneParameterization},
    {"-genusone2annulus", 2, false, cmdGenusOne2Annulus},
    {"-GenerateRectNet", 2, false, cmdGenerateRectNet},
    {"-flex_GenerateRectNet", 3, false, cmdFlexGenerateRectNet},
    {"-Net", 3, false, cmdNet},
    {"-posttracer", 2, false, cmdPostTracer},
    {"-cuv2uv", 2, false, cmdCUV2UV},
    {"-remdanglingvertex", 2, false, cmdRemDanglingVertex},
    {"-meshdisk", 2, false, nullptr},
    {"-MADistance", 5, false, nullptr},
    {"-AdjustUV", 2, true, nullptr},
    {"-meshparamrange", 1, true, cmdMeshParamRange},
    {"-dijkstrapath", 4, true, nullptr},
    {"-adjYamabeUV", 2, true, nullptr},
    {"-coloredges", 3, true, nullptr},
    {"-CanonicalHoloOneForm", 4, true, cmdCanonicalHoloOneForm},
    {"-align", 4, true, cmdAlign},
    {"-VentParamLoadCOFTopBotSep", 5, true, nullptr},
    {"-LocateOppositeFace", 3, true, nullptr},
    {"-SepVentTopBot", 4, true, nullptr},
    {"-visMaxConfFactor", 2, true, nullptr},
    {"-intrinsicHippoCut", 3, true, nullptr},
    {"-inctopbotsep", 3, true, nullptr},
    {"-extremeX", 2, true, nullptr},
    {"-MidSepHippoTopBot", 2, true, nullptr},
    {"-GeneralMidSepHippoTopBot", 3, true, nullptr},
};

}  // namespace

// The count follows the array size, so a row added to kCommands is counted without further change.
const Command* commandTable(int* count) {
  *count = static_cast<int>(sizeof(kCommands) / sizeof(kCommands[0]));
  return kCommands;
}

int dispatch(int argc, char** argv) {
  // No switch at all: the usage text is printed and the run counts as a normal end.
  if (argc <= 1) {
    print_help(argv[0]);
    return 0;
  }
  for (const Command& c : kCommands) {
    // A null block is tested first, so a row without a block never matches and its switch reaches
    // the final return like an unknown word.
    if (c.run == nullptr || std::strcmp(argv[1], c.name) != 0) continue;
    // Only a minimum is checked: for -r3rotate, args 4 needs argc of at least 6 (argv[0], argv[1],
    // then argv[2] to argv[5]); extra words pass.
    if (argc < 2 + c.args) {
      print_help(argv[0]);
      return 1;
    }
    // Exceptions from the block, such as CommandError, are not caught here and leave dispatch.
    c.run(argc, argv);
    // Switches are pairwise different: after a block nothing else matches,
    // whether the block ends the run or not.
    return 0;
  }
  // Unknown switch: nothing is printed and status 0 is returned.
  return 0;
}

}  // namespace Teskel
