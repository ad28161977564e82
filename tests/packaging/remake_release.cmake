# Makes the release again from a copy of the sources in another folder, with
# builds in other folders, for packaging.reproducible to compare with the
# first. Runs beside packaging.release.make, not after it.
#   cmake -DSOURCE_DIR=DIR -DWORK_DIR=DIR -P remake_release.cmake
# writes WORK_DIR/out/, as scripts/release.sh --out does.
file(REMOVE_RECURSE ${WORK_DIR})
set(copy ${WORK_DIR}/elsewhere/cpuprobe)
file(COPY ${SOURCE_DIR}/ DESTINATION ${copy}
    PATTERN build EXCLUDE PATTERN .git EXCLUDE PATTERN __pycache__ EXCLUDE)
execute_process(COMMAND bash ${copy}/scripts/release.sh --no-deps --build-root ${WORK_DIR}/trees --out ${WORK_DIR}/out
    COMMAND_ERROR_IS_FATAL ANY)
