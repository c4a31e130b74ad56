# A test-only asset table that proves the web view enforces the policy header of local pages. The program
# built with it instead of kavetta_assets serves tests/e2e/csp_assets/index.html as its loader page; that
# page sets its title to a line of findings such as
#   "csp external=ran hashed=ran inline=refused violations=1"
# where "external" is allowed.js (allowed as 'self' and by the global script hash), "hashed" an inline
# script allowed only by its page's own hash, and "inline" an inline script that no hash allows. It must
# never be linked into the product.
if(BUILD_TESTING)
  kavetta_add_asset_table(kavetta_csp_assets ${CMAKE_CURRENT_LIST_DIR}/csp_assets
    SCRIPTS allowed.js
    PAGE_SCRIPTS index.html=hashed_inline.js)

  # The program itself with that table in place of the product's, for the local-content tests to run. It
  # is part of the ordinary test build (so the test suite always has it) and never installed.
  kavetta_add_program(kavetta_csp_probe kavetta_csp_assets)
endif()
