#ifndef QUORIN_COMMANDS_H
#define QUORIN_COMMANDS_H

// Command blocks of quorin, one function per switch, in table order. Each
// reads its positional arguments from argv[2] on.

namespace Teskel {

// Mesh tools, rotations and alignment.
void cmdAddNormal(int argc, char** argv);
void cmdParamRotate(int argc, char** argv);
void cmdR3Rotate(int argc, char** argv);
void cmdAutRotHippo(int argc, char** argv);
void cmdAutRotHippoSplit(int argc, char** argv);
void cmdAutRotVent(int argc, char** argv);
void cmdAutRotVentSplit(int argc, char** argv);
void cmdAnnulus(int argc, char** argv);
void cmdRemDanglingVertex(int argc, char** argv);
void cmdMeshParamRange(int argc, char** argv);
void cmdAlign(int argc, char** argv);

// Grid nets and rectangle alignment.
void cmdRectileCylinder(int argc, char** argv);
void cmdRectileCylinderWoFeature(int argc, char** argv);
void cmdGenerateRectNet(int argc, char** argv);
void cmdFlexGenerateRectNet(int argc, char** argv);
void cmdNet(int argc, char** argv);

// Parameterization and tracing.
void cmdSliceSharpEdges(int argc, char** argv);
void cmdTracing(int argc, char** argv);
void cmdIntegration(int argc, char** argv);
void cmdPostTracer(int argc, char** argv);
void cmdCanonicalHoloOneForm(int argc, char** argv);
void cmdCUV2UV(int argc, char** argv);

// Genus-one and hippocampus parameterization.
void cmdHippoParam(int argc, char** argv);
void cmdHippoParamLoadCOF(int argc, char** argv);
void cmdHippoParamLoadCOFTopBotSep(int argc, char** argv);
void cmdCylinderParam(int argc, char** argv);
void cmdGenusOneParameterization(int argc, char** argv);
void cmdContGenusOneParameterization(int argc, char** argv);
void cmdGenusOne2Annulus(int argc, char** argv);

// Canonical conformal parameterization.
void cmdConformalParam(int argc, char** argv);
void cmdADConformalParam(int argc, char** argv);
void cmdYConformalParam(int argc, char** argv);
void cmdConformalParamTest(int argc, char** argv);

}  // namespace Teskel

#endif
