# Included by ctest once the gtest cases are discovered: the kill loop's cases carry the label
# `reliability` (ctest -L reliability), beside the labels of their own binary.
foreach(name KillLoop.AKilledCopyLeavesWhatItsLastFinishedFrameCommittedAndNothingToCleanUp
             TwoCopies.KilledAtRandomTheyNeverWriteAtOnceNorLoseACommittedValue)
  set_tests_properties(${name} PROPERTIES LABELS reliability)
endforeach()
